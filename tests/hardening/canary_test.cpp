// Caller pixel memory is touched only inside its width x height words: guard words before and
// after it stay intact through clears, lines, trapezoids and triangles (on every fill path) that
// run over every edge, while the pixels on the edges themselves are reached. Bound texels are only
// read, and only inside the texture.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/device.h"
#include "raster/fill.h"
#include "raster/triangle.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::available_fill_paths;
using test_support::GuardedFrame;

// Texture row gaps and the words after the texels hold this; no pixel may ever show it.
constexpr uint32_t gap_word = 0xDEADBEEFu;
// The frame's first pixels: no colour the system makes has a top byte.
constexpr uint32_t untouched = GuardedFrame::blank;

// Pixels of the outermost rows and columns written since the frame was made or last reset.
int border_written(const GuardedFrame &f) {
    int n = 0;
    for (auto [x, y] : f.written())
        n += x == 0 || y == 0 || x == f.width() - 1 || y == f.height() - 1;
    return n;
}
int border_pixels(const GuardedFrame &f) {
    if (f.width() == 1 || f.height() == 1) return f.width() * f.height();
    return 2 * f.width() + 2 * f.height() - 4;
}

struct Size {
    int width, height;
};

const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {17, 13}, {64, 48}};

class CanaryTest : public ::testing::TestWithParam<Size> {};

TEST_P(CanaryTest, ClearsWriteExactlyThePixelMemory) {
    const Size s = GetParam();
    GuardedFrame f(s.width, s.height);
    for (int mode : {0, 1, -7}) {
        f.reset(untouched);
        device_clear(&f.device, mode);
        EXPECT_TRUE(f.guards_intact()) << "mode " << mode;
        EXPECT_EQ(border_written(f), border_pixels(f)) << "mode " << mode;
    }
}

TEST_P(CanaryTest, LinesAcrossEveryEdge) {
    const Size s = GetParam();
    const int w = s.width, h = s.height, far = 1 << 20;
    GuardedFrame f(s.width, s.height);
    f.reset(0);
    // Rows and columns on and just beyond each edge, corner-to-corner diagonals extended past the
    // device, and segments ending exactly one past the last row or column.
    const int segments[][4] = {
        {-far, 0, far, 0},      {-far, h - 1, far, h - 1},
        {-far, -1, far, -1},    {-far, h, far, h},
        {0, -far, 0, far},      {w - 1, -far, w - 1, far},
        {-1, -far, -1, far},    {w, -far, w, far},
        {-far, -far, far, far}, {far, -far, -far, far},
        {-3, -3, w + 2, h + 2}, {w + 2, -3, -3, h + 2},
        {0, 0, w, h},           {w, 0, 0, h},
        {-far, -1, far, h},     {-1, -far, w, far},
        {w - 1, h - 1, w, h},   {0, h - 1, -1, h},
    };
    for (const auto &seg : segments)
        device_line(&f.device, seg[0], seg[1], seg[2], seg[3], 0x00FF00);
    EXPECT_TRUE(f.guards_intact());
    EXPECT_EQ(border_written(f), border_pixels(f));
}

TEST_P(CanaryTest, TrapezoidsBeyondEveryEdgeOnEveryPath) {
    const Size s = GetParam();
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    // Sides far beyond the left and right edges, rows far above and below, stepping attributes
    // across the hidden columns.
    const float boxes[][4] = {
        {-1000, w + 1000, -50, h + 50}, {-0.5f, w, -0.5f, h}, {-3e9f, 3e9f, -1e9f, 1e9f}};
    for (int path : available_fill_paths()) {
        SCOPED_TRACE(fill_path_name(path));
        GuardedFrame f(s.width, s.height, {.fill = path});
        f.device.mode = MODE_COLOR;
        for (const auto &b : boxes) {
            Trapezoid trap;
            Vertex v = {{0, 0, 0.5f, 1}, {0, 0}, {0.5f, 0.5f, 0.5f}, 1};
            trap.top = b[2];
            trap.bottom = b[3];
            trap.left.from = trap.left.to = trap.right.from = trap.right.to = v;
            trap.left.from.pos = {b[0], b[2], 0.5f, 1};
            trap.left.to.pos = {b[0], b[3], 0.5f, 1};
            trap.right.from.pos = {b[1], b[2], 0.5f, 1};
            trap.right.to.pos = {b[1], b[3], 0.5f, 1};
            device_fill_trapezoid(&f.device, &trap);
            EXPECT_TRUE(f.guards_intact()) << b[0];
        }
        EXPECT_EQ(border_written(f), border_pixels(f));
    }
}

TEST_P(CanaryTest, TrianglesOnEveryEdgeInEveryModeOnEveryPath) {
    const Size s = GetParam();
    GuardedFrame f(s.width, s.height);
    // With an identity projection clip space is model space at w = 1: x = -1 maps to column 0's
    // left edge, x = 1 to the right edge of the device, y = 1 to the top, y = -1 to the bottom.
    mat4_identity(&f.device.transform.projection);
    transform_update(&f.device.transform);
    // Texels in a texture whose rows have gaps; the gap words must never be read.
    const int tw = 3, th = 2, pitch_words = 5;
    std::vector<uint32_t> texels(static_cast<size_t>(pitch_words) * th + 32, gap_word);
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) texels[y * pitch_words + x] = 0x000100u * (y * tw + x + 1);
    device_set_texture(&f.device, texels.data(), 4 * pitch_words, tw, th);

    auto corner = [](float x, float y, float u, float v) {
        return Vertex{{x, y, 0.5f, 1}, {u, v}, {1.5f, -0.5f, 0.5f}, 1};
    };
    const Vertex tl = corner(-1, 1, 0, 0), tr = corner(1, 1, 1, 0);
    const Vertex bl = corner(-1, -1, 0, 1), br = corner(1, -1, 1, 1);
    const Vertex mid = corner(0, 0, 0.5f, 0.5f);
    const Vertex triangles[][3] = {
        {tl, tr, br},
        {br, bl, tl}, // the whole device, both windings
        {tl, tr, mid},
        {tr, br, mid},
        {br, bl, mid},
        {bl, tl, mid},                     // a fan onto every edge
        {tl, br, corner(1, 0.999f, 1, 0)}, // slivers along two edges
        {bl, tr, corner(-0.999f, -1, 0, 1)},
    };
    for (int path : available_fill_paths())
        for (int mode = 0; mode < 8; mode++) {
            SCOPED_TRACE(::testing::Message() << fill_path_name(path) << ", mode " << mode);
            ASSERT_TRUE(device_set_fill(&f.device, path));
            f.reset(untouched);
            f.device.mode = mode;
            f.device.foreground = 0x0000FF;
            for (const auto &t : triangles) device_draw_triangle(&f.device, &t[0], &t[1], &t[2]);
            EXPECT_TRUE(f.guards_intact());
            for (int y = 0; y < s.height; y++)
                for (int x = 0; x < s.width; x++) {
                    ASSERT_NE(f.at(x, y), gap_word) << "gap texel read";
                }
            // Any fill covers the whole device, the edge pixels included.
            if (mode & (MODE_TEXTURE | MODE_COLOR)) {
                EXPECT_EQ(border_written(f), border_pixels(f));
            }
        }
    for (size_t i = static_cast<size_t>(pitch_words) * th; i < texels.size(); i++) {
        ASSERT_EQ(texels[i], gap_word);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanaryTest, ::testing::ValuesIn(sizes),
                         [](const ::testing::TestParamInfo<Size> &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
