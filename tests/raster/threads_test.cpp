// Drawing on several threads: how many threads a device gets, and that clears, whole triangles
// and direct trapezoids draw the same bits on every thread count as on one. Every threaded
// device here splits every clear and fill among all its threads however small the work
// (test_support::split_everything), and is compared, on every fill path and in every mode, with
// one thread on the reference path: pixels, the guard words around them, depth, and the
// trapezoids' side records (the cur fields the fill leaves).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "math/mat4.h"
#include "raster/fill.h"
#include "raster/threads/processors.h"
#include "raster/triangle.h"
#include "scene/scene.h"
#include "support/seeded_random.h"
#include "tests/support/checker.h"
#include "tests/support/fill_paths.h"
#include "tests/support/float_bits.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/threads.h"

using namespace orrelin;
using test_support::bind_checker;

namespace {

using support::Rng;
using test_support::GuardedFrame;

// --- How many threads ---

// What was asked for, from 1 to 64, and no more than the processors this process may run on
// (tests/hardening/thread_fallback_test.cpp restricts them).
TEST(DeviceThreadCount, IsWhatWasAskedForUpToTheProcessors) {
    const int processors = orrelin::processors_available();
    ASSERT_GE(processors, 1);
    const struct {
        int asked, drawing;
    } cases[] = {{-7, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {37, 37}, {64, 64}, {65, 64}, {1000, 64}};
    for (const auto &c : cases) {
        const int drawing = c.drawing < processors ? c.drawing : processors;
        GuardedFrame f(4, 4);
        EXPECT_EQ(device_thread_count(&f.device), 1) << "a new device";
        device_set_threads(&f.device, c.asked);
        EXPECT_EQ(device_thread_count(&f.device), drawing) << "asked for " << c.asked;
        EXPECT_EQ(f.device.threads == nullptr, drawing == 1) << "asked for " << c.asked;
    }
}

TEST(DeviceThreadCount, EachCallReplacesTheLast) {
    GuardedFrame f(4, 4);
    for (int count : {8, 3, 1, 5, 5, 64, 0, 2}) {
        device_set_threads(&f.device, count);
        EXPECT_EQ(device_thread_count(&f.device), test_support::capped_threads(count)) << count;
    }
    device_release(&f.device); // the frame's own release then frees nothing
    EXPECT_EQ(f.device.threads, nullptr);
    EXPECT_EQ(device_thread_count(&f.device), 1);
}

// --- What is drawn ---

// Everything one run leaves, in the order it was taken: after each picture the guarded pixel
// memory and the depth bits, after each direct trapezoid its record.
struct Snapshot {
    struct Part {
        std::string what;
        std::vector<uint32_t> words;
    };
    std::vector<Part> parts;

    void picture(const GuardedFrame &f, const std::string &what) {
        const auto memory = f.memory();
        parts.push_back({what + ": pixels and guards", {memory.begin(), memory.end()}});
        parts.push_back({what + ": depth", f.depth_bits()});
    }
    void record(const Trapezoid &trap, const std::string &what) {
        std::vector<uint32_t> words(sizeof trap / 4);
        std::memcpy(words.data(), &trap, sizeof trap);
        parts.push_back({what + ": trapezoid record", words});
    }
};

// Empty when both hold the same bits; otherwise the first part and word that differ.
std::string difference(const Snapshot &got, const Snapshot &expected) {
    if (got.parts.size() != expected.parts.size())
        return std::to_string(got.parts.size()) + " parts, expected " +
               std::to_string(expected.parts.size());
    for (size_t p = 0; p < got.parts.size(); p++) {
        const auto &a = got.parts[p].words, &b = expected.parts[p].words;
        if (a == b) continue;
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
        char text[64];
        std::snprintf(text, sizeof text, "word %zu: %08x, expected %08x", i,
                      i < a.size() ? a[i] : 0u, i < b.size() ? b[i] : 0u);
        return got.parts[p].what + ", " + text;
    }
    return "";
}

struct Size {
    int width, height;
};

// What a scene draws on a fresh frame (its pixels numbered, depth 0), taking its pictures and
// records into the snapshot.
using Scene = void (*)(GuardedFrame *f, Snapshot *out);

// Clears in both ramp kinds and a plain colour, one over the other.
void clears(GuardedFrame *f, Snapshot *out) {
    f->device.background = 0x123456;
    for (int mode : {0, 1, 5, 0}) {
        device_clear(&f->device, mode);
        out->picture(*f, "clear mode " + std::to_string(mode));
    }
}

// The cube in every mode, near enough to drop faces at the near plane, from both sides and from
// far away: a frame of the demo each.
void cube_frames(GuardedFrame *f, Snapshot *out) {
    bind_checker(&f->device);
    const float views[][2] = {
        {1.0f, 3.5f}, {-2.5f, 2.2f}, {0.3f, -3.5f}, {100.0f, 1.6f}, {0.0f, 40.0f}};
    for (int mode = 0; mode < 8; mode++)
        for (const auto &view : views) {
            scene_render_frame(&f->device, mode, view[0], view[1]);
            out->picture(*f, "cube mode " + std::to_string(mode) + " angle " +
                                 std::to_string(view[0]) + " distance " + std::to_string(view[1]));
        }
}

Vertex random_vertex(Rng *rng, float extent) {
    Vertex v{};
    v.pos = {rng->uniform(-extent, extent), rng->uniform(-extent, extent),
             rng->uniform(-extent, extent), 1.0f};
    v.uv = {rng->uniform(-0.3f, 1.3f), rng->uniform(-0.3f, 1.3f)};
    v.color = {rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f)};
    return v;
}

// Random triangles through the whole pipeline, overlapping in depth, in every mode, under a
// random turn of the world: each frame a clear and 40 triangles.
void random_triangles(GuardedFrame *f, Snapshot *out) {
    Rng rng(0x7EAD5);
    bind_checker(&f->device);
    f->device.foreground = 0x00A0B0;
    scene_place_camera(&f->device, 3.0f, 0.5f, 0.25f);
    for (int frame = 0; frame < 16; frame++) {
        f->device.mode = frame % 8;
        device_clear(&f->device, frame & 1);
        mat4_rotation(&f->device.transform.world, rng.uniform(-1, 1), rng.uniform(-1, 1), 1.0f,
                      rng.uniform(-7, 7));
        transform_update(&f->device.transform);
        for (int i = 0; i < 40; i++) {
            Vertex a = random_vertex(&rng, 1.5f), b = random_vertex(&rng, 1.5f),
                   c = random_vertex(&rng, 1.5f);
            device_draw_triangle(&f->device, &a, &b, &c);
        }
        out->picture(*f, "random triangles, frame " + std::to_string(frame));
    }
}

// A prepared screen vertex anywhere around a w x h device, up to half its size beyond each edge.
Vertex screen_vertex(Rng *rng, int w, int h) {
    Vertex v{};
    v.pos = {rng->uniform(-0.5f * static_cast<float>(w), 1.5f * static_cast<float>(w)),
             rng->uniform(-0.5f * static_cast<float>(h), 1.5f * static_cast<float>(h)),
             rng->uniform(0.0f, 1.0f), rng->uniform(1.0f, 8.0f)};
    v.uv = {rng->uniform(-0.3f, 1.3f), rng->uniform(-0.3f, 1.3f)};
    v.color = {rng->uniform(0.0f, 1.0f), rng->uniform(0.0f, 1.0f), rng->uniform(0.0f, 1.0f)};
    vertex_prepare(&v);
    return v;
}

// A trapezoid from top to bottom whose sides run from (x0, top) to (x1, bottom) and from
// (x2, top) to (x3, bottom).
Trapezoid band(float top, float bottom, float x0, float x1, float x2, float x3) {
    Trapezoid t{};
    t.top = top;
    t.bottom = bottom;
    const float ys[2] = {top, bottom};
    Vertex *ends[4] = {&t.left.from, &t.left.to, &t.right.from, &t.right.to};
    const float xs[4] = {x0, x1, x2, x3};
    for (int k = 0; k < 4; k++) {
        *ends[k] = {{xs[k], ys[k % 2], 0.5f, 2.0f},
                    {0.25f * static_cast<float>(k), 0.75f},
                    {0.5f, 0.25f, 0.125f},
                    0.0f};
        vertex_prepare(ends[k]);
    }
    return t;
}

// Trapezoids straight to the fill, every mode in turn: random ones from split triangles, and
// bands of every row count around the row blocks (1, 7, 8, 9, 17 rows, at odd offsets), one
// row at the very top and bottom, none at all, far beyond the device, and non-finite edges.
// After each fill its record, cur fields included.
void direct_trapezoids(GuardedFrame *f, Snapshot *out) {
    Rng rng(0xF111);
    bind_checker(&f->device);
    device_clear(&f->device, 1);
    const int w = f->width(), h = f->height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Trapezoid> traps;
    for (float rows : {1.0f, 7.0f, 8.0f, 9.0f, 17.0f})
        for (float top : {-0.5f, 0.25f, 2.5f, 7.5f, fh - rows + 0.5f})
            traps.push_back(band(top, top + rows, -1.0f, 0.3f * fw, 0.7f * fw, fw + 2.0f));
    traps.push_back(band(-1e30f, 1e30f, -3.0f, fw, 0.5f * fw, fw + 1e6f)); // every row
    traps.push_back(band(0.5f, 0.5f, 0.0f, fw, fw, fw));                   // top == bottom
    traps.push_back(band(fh + 3.0f, fh + 40.0f, 0.0f, fw, fw, fw));        // below the device
    traps.push_back(band(-40.0f, -0.5f, 0.0f, fw, fw, fw));                // above it
    traps.push_back(band(nan, fh, 0.0f, fw, fw, fw));
    traps.push_back(band(0.0f, inf, 0.0f, nan, fw, inf));
    for (int i = 0; i < 120; i++) {
        Vertex a = screen_vertex(&rng, w, h), b = screen_vertex(&rng, w, h),
               c = screen_vertex(&rng, w, h);
        if (i % 9 == 0) b.pos.y = a.pos.y; // flat top or bottom
        Trapezoid split[2] = {}; // a trapezoid with no row on the device keeps its cur fields
        const int n = triangle_to_trapezoids(split, &a, &b, &c);
        traps.insert(traps.end(), split, split + n);
    }
    for (size_t i = 0; i < traps.size(); i++) {
        f->device.mode = static_cast<int>(i % 8);
        device_fill_trapezoid(&f->device, &traps[i]);
        out->record(traps[i], "trapezoid " + std::to_string(i));
    }
    out->picture(*f, "after every trapezoid");
}

struct NamedScene {
    const char *name;
    Scene draw;
};

const NamedScene scenes[] = {{"clears", clears},
                             {"cube frames", cube_frames},
                             {"random triangles", random_triangles},
                             {"direct trapezoids", direct_trapezoids}};

Snapshot draw(Scene scene, Size s, int path, int threads) {
    GuardedFrame f(s.width, s.height, {.fill = path, .prefill = test_support::Prefill::numbered});
    test_support::split_everything(&f.device, threads);
    EXPECT_EQ(device_thread_count(&f.device), threads) << "the system gave fewer threads";
    Snapshot out;
    scene(&f, &out);
    return out;
}

// Heights below every thread count, 1 x N and N x 1 (N = 37, 64), widths and heights around the
// row blocks of 8, and devices of a few hundred rows.
const Size sizes[] = {{1, 1}, {1, 37},  {37, 1}, {1, 64}, {64, 1},  {2, 3},   {5, 7},
                      {9, 8}, {33, 17}, {64, 9}, {16, 2}, {97, 61}, {7, 300}, {320, 240}};

class ThreadedDrawTest : public testing::TestWithParam<Size> {};

TEST_P(ThreadedDrawTest, EveryThreadCountDrawsTheBitsOfOne) {
    const Size s = GetParam();
    for (const NamedScene &scene : scenes) {
        const Snapshot expected = draw(scene.draw, s, FILL_REFERENCE, 1);
        for (int path : test_support::available_fill_paths())
            for (int threads : test_support::thread_counts) {
                const std::string diff = difference(draw(scene.draw, s, path, threads), expected);
                EXPECT_TRUE(diff.empty()) << scene.name << " on " << threads << " threads, "
                                          << fill_path_name(path) << " path: " << diff;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(threads, ThreadedDrawTest, testing::ValuesIn(sizes),
                         [](const testing::TestParamInfo<Size> &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Two threaded devices drawn at the same time from two threads of the caller's: each draws what
// it draws alone, so nothing of one device's threads is shared with another's.
TEST(ThreadedDraw, TwoDevicesAtOnceEachDrawTheirOwnBits) {
    const Size s = {97, 61};
    const Snapshot expected = draw(cube_frames, s, FILL_REFERENCE, 1);
    for (int path : test_support::available_fill_paths()) {
        Snapshot a, b;
        std::thread other([&] { a = draw(cube_frames, s, path, 3); });
        b = draw(cube_frames, s, path, 8);
        other.join();
        EXPECT_EQ(difference(a, expected), "") << fill_path_name(path) << " path, 3 threads";
        EXPECT_EQ(difference(b, expected), "") << fill_path_name(path) << " path, 8 threads";
    }
}

} // namespace
