// Bit-exactness of the drawing paths: many states are rendered and the framebuffer, the depth
// buffer (and, for direct span calls, the span record) are hashed and compared with hashes
// recorded from the straightforward per-pixel code. Any change to the fill, the clear or the
// vertex arithmetic that moves a single bit shows up here.
//
// To record new references (only after proving a change is meant to alter frames):
//   ORRELIN_UPDATE_HASHES=1 build/<preset>/tests/perf/orrelin_perf_tests
// The references were recorded with the trapezoid fill forced onto its plain row walk (every row
// through trapezoid_edges_at, trapezoid_scanline and device_fill_scanline), built with GCC 12 on
// x86-64 (SSE2, -ffp-contract=off); Clang 14 and -O0 builds give the same hashes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo/scene.h"
#include "math/mat4.h"
#include "raster/device.h"
#include "raster/triangle.h"

namespace {

const char *const hash_file = ORRELIN_SOURCE_DIR "/tests/perf/exactness_hashes.txt";

// Guard words after the caller's framebuffer: a write past the last row changes the hash.
constexpr size_t guard_words = 64;

struct Hash {
    uint64_t h = 0xcbf29ce484222325ull;
    void words(const void *data, size_t bytes) {
        const unsigned char *p = static_cast<const unsigned char *>(data);
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001b3ull;
            h ^= h >> 29;
        }
        for (; i < bytes; i++) h = (h ^ p[i]) * 0x100000001b3ull;
    }
    void value(uint64_t v) { words(&v, sizeof v); }
};

// splitmix64: the same sequence on every platform, unlike the standard distributions.
struct Rng {
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    float uniform(float lo, float hi) {
        float t = static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
        return lo + (hi - lo) * t;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// The fill path every case's device draws with.
int case_path = FILL_REFERENCE;

// A device drawing into caller memory with guard words behind it, pre-filled with a pattern so
// that every pixel a clear or a fill misses is seen.
struct Target {
    std::vector<uint32_t> pixels;
    Device device{};
    Target(int w, int h) : pixels(static_cast<size_t>(w) * static_cast<size_t>(h) + guard_words) {
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = static_cast<uint32_t>(i * 2654435761u);
        device_init(&device, w, h, pixels.data());
        device_set_fill(&device, case_path);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                device.depth_rows[y][x] = static_cast<float>((x * 7 + y * 13) % 17) * 0.25f;
    }
    ~Target() { device_release(&device); }
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;
    void hash_into(Hash *hash) const {
        hash->words(pixels.data(), pixels.size() * sizeof(uint32_t));
        size_t n = static_cast<size_t>(device.width) * static_cast<size_t>(device.height);
        if (n) hash->words(device.depth_rows[0], n * sizeof(float));
    }
};

struct Size {
    int w, h;
};

std::string size_name(Size s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// A texture with an odd size and a pitch wider than its rows.
struct RandomTexture {
    std::vector<uint32_t> texels;
    int w, h, pitch_words;
    explicit RandomTexture(Rng *rng)
        : w(1 + rng->below(40)), h(1 + rng->below(40)), pitch_words(0) {
        pitch_words = w + rng->below(3);
        texels.resize(static_cast<size_t>(pitch_words) * static_cast<size_t>(h));
        for (auto &t : texels) t = static_cast<uint32_t>(rng->next()) & 0xFFFFFFu;
    }
    void bind(Device *d) const { device_set_texture(d, texels.data(), pitch_words * 4, w, h); }
};

Vertex random_vertex(Rng *rng, float lo, float hi) {
    Vertex v{};
    v.pos = {rng->uniform(lo, hi), rng->uniform(lo, hi), rng->uniform(lo, hi), 1.0f};
    v.uv = {rng->uniform(-0.3f, 1.3f), rng->uniform(-0.3f, 1.3f)};
    v.color = {rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f)};
    v.rhw = rng->uniform(0.0f, 1.0f);
    return v;
}

// A prepared screen vertex as the triangle drawing makes it, placed anywhere around the device.
Vertex random_screen_vertex(Rng *rng, Size s) {
    Vertex v = random_vertex(rng, 0.0f, 1.0f);
    v.pos.x = rng->uniform(-0.6f * static_cast<float>(s.w), 1.6f * static_cast<float>(s.w));
    v.pos.y = rng->uniform(-0.6f * static_cast<float>(s.h), 1.6f * static_cast<float>(s.h));
    v.pos.z = rng->uniform(0.0f, 1.0f);
    v.pos.w = rng->uniform(1.0f, 12.0f);
    vertex_prepare(&v);
    return v;
}

// --- The cases: each returns the hash of everything it drew. ---

uint64_t clear_case(Size s, int mode, uint32_t background) {
    Target t(s.w, s.h);
    t.device.background = background;
    device_clear(&t.device, mode);
    Hash hash;
    t.hash_into(&hash);
    return hash.h;
}

// The cube scene over a sweep of angles and distances: near ones drop triangles, negative ones
// put the eye on the other side of the origin.
uint64_t scene_case(Size s, int mode, int frames) {
    static const float distances[] = {3.5f,  3.0f,  2.6f, 2.2f, 2.0f,  1.9f,   1.75f,  1.6f,
                                      1.5f,  1.3f,  1.0f, 0.5f, 0.0f,  -0.7f,  -1.6f,  -2.4f,
                                      -3.5f, -6.0f, 5.0f, 8.0f, 20.0f, 120.0f, 499.0f, 2.9f};
    const int n_distances = static_cast<int>(sizeof distances / sizeof distances[0]);
    Target t(s.w, s.h);
    scene_make_checker(&t.device);
    t.device.mode = mode;
    Hash hash;
    for (int i = 0; i < frames; i++) {
        float angle = -9.0f + static_cast<float>(i) * 0.731f;
        if (i == 0) angle = 1.0f;
        device_clear(&t.device, 1);
        scene_place_camera(&t.device, distances[i % n_distances], 0, 0);
        scene_draw_cube(&t.device, angle);
        t.hash_into(&hash);
    }
    return hash.h;
}

// Random triangles through the whole pipeline, under random world matrices and cameras.
uint64_t random_triangles_case(Size s, int mode, uint64_t seed) {
    Rng rng{seed};
    Target t(s.w, s.h);
    RandomTexture texture(&rng);
    texture.bind(&t.device);
    t.device.mode = mode;
    t.device.foreground = 0x123456;
    Hash hash;
    for (int frame = 0; frame < 10; frame++) {
        device_clear(&t.device, frame & 1);
        // Drawn one by one: the order in which function arguments are evaluated is unspecified.
        float r[10];
        for (float &value : r) value = rng.uniform(0, 1);
        Mat4 rot, scale, move, tmp;
        mat4_rotation(&rot, r[0] * 2 - 1, r[1] * 2 - 1, r[2] * 2 - 1, r[3] * 14 - 7);
        mat4_scaling(&scale, 0.3f + r[4] * 1.7f, 0.3f + r[5] * 1.7f, 0.3f + r[6] * 1.7f);
        mat4_translation(&move, r[7] * 2 - 1, r[8] * 2 - 1, r[9] * 2 - 1);
        mat4_mul(&tmp, &scale, &rot);
        mat4_mul(&t.device.transform.world, &tmp, &move);
        Vec4 eye = {rng.uniform(1.5f, 9.0f), rng.uniform(-2, 2), rng.uniform(-2, 2), 1};
        if (frame == 3) eye.x = -eye.x;
        Vec4 at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
        mat4_look_at(&t.device.transform.view, &eye, &at, &up);
        transform_update(&t.device.transform);
        for (int i = 0; i < 200; i++) {
            float extent = (i % 3 == 0) ? 3.0f : 1.2f;
            Vertex a = random_vertex(&rng, -extent, extent);
            Vertex b = random_vertex(&rng, -extent, extent);
            Vertex c = random_vertex(&rng, -extent, extent);
            if (i % 7 == 0) b.pos = a.pos; // two coincident corners
            if (i % 11 == 0) c.pos.y = a.pos.y;
            device_draw_triangle(&t.device, &a, &b, &c);
        }
        t.hash_into(&hash);
    }
    return hash.h;
}

// Trapezoids handed straight to the fill, with corners far outside the device on every side.
uint64_t trapezoid_case(Size s, int mode, uint64_t seed) {
    Rng rng{seed};
    Target t(s.w, s.h);
    RandomTexture texture(&rng);
    texture.bind(&t.device);
    t.device.mode = mode;
    device_clear(&t.device, 1);
    for (int i = 0; i < 600; i++) {
        Vertex a = random_screen_vertex(&rng, s), b = random_screen_vertex(&rng, s),
               c = random_screen_vertex(&rng, s);
        if (i % 5 == 0) b.rhw = a.rhw = c.rhw; // equal depth: the later one wins
        if (i % 9 == 0) b.pos.y = a.pos.y;     // flat top
        Trapezoid traps[2];
        int n = triangle_to_trapezoids(traps, &a, &b, &c);
        for (int k = 0; k < n; k++) device_fill_trapezoid(&t.device, &traps[k]);
    }
    Hash hash;
    t.hash_into(&hash);
    return hash.h;
}

// Direct span calls: starts far left of the device, spans past the right edge, steps too small to
// move a value, non-finite attributes. The span record left behind is part of the result.
uint64_t scanline_case(Size s, int mode, uint64_t seed) {
    Rng rng{seed};
    Target t(s.w, s.h);
    RandomTexture texture(&rng);
    texture.bind(&t.device);
    t.device.mode = mode;
    device_clear(&t.device, 0);
    Hash hash;
    for (int i = 0; i < 400; i++) {
        Scanline sl{};
        sl.start = random_vertex(&rng, -100.0f, 100.0f);
        sl.step = random_vertex(&rng, -0.01f, 0.01f);
        sl.start.rhw = rng.uniform(-0.1f, 1.0f);
        sl.step.rhw = rng.uniform(-0.002f, 0.002f);
        switch (i % 8) {
        case 0:
            sl.step = Vertex{};
            break; // nothing moves
        case 1:
            sl.step.rhw = 1e-12f;
            sl.step.uv.u = 1e-12f;
            break; // below one ulp
        case 2:
            sl.start.uv.u = std::numeric_limits<float>::infinity();
            break;
        case 3:
            sl.start.color.g = std::numeric_limits<float>::quiet_NaN();
            break;
        case 4:
            sl.start.rhw = 1e-30f;
            sl.step.rhw = 0.0f;
            break; // a huge 1 / rhw
        default:
            break;
        }
        sl.x = rng.below(5 * s.w + 1) - 3 * s.w;
        sl.width = rng.below(4 * s.w + 2);
        if (i % 13 == 0) sl.width = 0;
        sl.y = rng.below(s.h);
        device_fill_scanline(&t.device, &sl);
        hash.words(&sl, sizeof sl);
    }
    t.hash_into(&hash);
    return hash.h;
}

// --- Reference table ---

std::map<std::string, uint64_t> compute_all() {
    std::map<std::string, uint64_t> out;
    const Size clear_sizes[] = {{960, 720}, {1, 1}, {7, 1}, {1, 5},
                                {13, 7},    {0, 4}, {5, 0}, {64, 3}};
    for (Size s : clear_sizes)
        for (int mode : {0, 1, 5})
            out["clear/" + size_name(s) + "/mode" + std::to_string(mode)] =
                clear_case(s, mode, mode == 5 ? 0xFF102030u : 0xC0C0C0u);

    struct SceneSize {
        Size s;
        int frames;
    };
    const SceneSize scene_sizes[] = {
        {{960, 720}, 48}, {{320, 240}, 150}, {{61, 47}, 400}, {{7, 300}, 48}};
    for (const SceneSize &ss : scene_sizes)
        for (int mode = 0; mode < 8; mode++)
            out["scene/" + size_name(ss.s) + "/mode" + std::to_string(mode)] =
                scene_case(ss.s, mode, ss.frames);

    const Size small_sizes[] = {{200, 150}, {33, 17}};
    uint64_t seed = 1;
    for (Size s : small_sizes)
        for (int mode = 0; mode < 8; mode++) {
            std::string tail = size_name(s) + "/mode" + std::to_string(mode);
            out["random/" + tail] = random_triangles_case(s, mode, seed++);
            out["trapezoid/" + tail] = trapezoid_case(s, mode, seed++);
            out["scanline/" + tail] = scanline_case(s, mode, seed++);
        }
    return out;
}

std::map<std::string, uint64_t> read_references() {
    std::map<std::string, uint64_t> refs;
    std::ifstream in(hash_file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hex;
        if (fields >> name >> hex) refs[name] = std::strtoull(hex.c_str(), nullptr, 16);
    }
    return refs;
}

void write_references(const std::map<std::string, uint64_t> &hashes) {
    std::ofstream out(hash_file);
    out << "# Frame and depth hashes of the exactness cases (see exactness_test.cpp).\n";
    out << "# Recorded from the plain row walk with GCC 12, x86-64, -ffp-contract=off.\n";
    for (const auto &[name, h] : hashes) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        out << name << ' ' << hex << '\n';
    }
}

TEST(Exactness, EveryCaseMatchesItsRecordedHash) {
    case_path = FILL_REFERENCE;
    std::map<std::string, uint64_t> hashes = compute_all();
    if (std::getenv("ORRELIN_UPDATE_HASHES")) {
        write_references(hashes);
        GTEST_SKIP() << "references written to " << hash_file;
    }
    std::map<std::string, uint64_t> refs = read_references();
    // Every fill path this processor runs must give the recorded bits.
    for (int path : {FILL_REFERENCE, FILL_PORTABLE, FILL_AVX2}) {
        if (!fill_path_available(path)) continue;
        SCOPED_TRACE(fill_path_name(path));
        case_path = path;
        if (path != FILL_REFERENCE) hashes = compute_all();
        case_path = FILL_REFERENCE;
        ASSERT_EQ(refs.size(), hashes.size())
            << "reference file " << hash_file << " does not list every case";
        for (const auto &[name, h] : hashes) {
            auto it = refs.find(name);
            ASSERT_NE(it, refs.end()) << name << " has no reference";
            EXPECT_EQ(it->second, h) << name << " no longer renders the recorded bits";
        }
    }
}

// The hashes are only a proof if they see a difference: one bit of one depth value, and one
// pixel past the last row, each change the hash.
TEST(Exactness, HashSeesOneBitAndAWritePastTheEnd) {
    Target t(8, 4);
    device_clear(&t.device, 1);
    Hash before;
    t.hash_into(&before);

    uint32_t bits;
    std::memcpy(&bits, &t.device.depth_rows[3][7], 4);
    bits ^= 1;
    std::memcpy(&t.device.depth_rows[3][7], &bits, 4);
    Hash depth_changed;
    t.hash_into(&depth_changed);
    EXPECT_NE(before.h, depth_changed.h);

    std::memcpy(&t.device.depth_rows[3][7], &bits, 4);
    t.pixels[8 * 4] ^= 1;
    Hash guard_changed;
    t.hash_into(&guard_changed);
    EXPECT_NE(before.h, guard_changed.h);
}

} // namespace
