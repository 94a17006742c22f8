// Caller pixel memory is touched only inside its width x height words: canary words before and
// after it stay intact through clears, lines, trapezoids and triangles that run over every edge,
// while the pixels on the edges themselves are reached. Bound texels are only read, and only
// inside the texture.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/device.h"
#include "raster/triangle.h"

namespace {

constexpr uint32_t canary = 0xDEADBEEFu;
constexpr uint32_t untouched = 0x7F7F7F7Fu; // no colour the system makes has a top byte
constexpr int canary_words = 32;

// A device over caller memory with canary words on both sides.
class Framed {
  public:
    Framed(int width, int height)
        : width_(width), height_(height),
          words_(static_cast<size_t>(width) * height + 2 * canary_words, canary) {
        for (int i = 0; i < width * height; i++) pixels()[i] = untouched;
        device_init(&device, width, height, pixels());
    }
    ~Framed() { device_release(&device); }
    Framed(const Framed &) = delete;
    Framed &operator=(const Framed &) = delete;

    uint32_t *pixels() { return words_.data() + canary_words; }
    uint32_t at(int x, int y) { return pixels()[y * width_ + x]; }
    void fill(uint32_t value) {
        for (int i = 0; i < width_ * height_; i++) pixels()[i] = value;
    }

    int intact_canaries() const {
        int n = 0;
        for (int i = 0; i < canary_words; i++)
            n += (words_[i] == canary) + (words_[words_.size() - 1 - i] == canary);
        return n;
    }
    // Pixels of the outermost rows and columns that no longer hold the given value.
    int border_pixels_changed_from(uint32_t value) {
        int n = 0;
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                if ((x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1) && at(x, y) != value)
                    n++;
        return n;
    }
    int border_pixels() const {
        if (width_ == 1 || height_ == 1) return width_ * height_;
        return 2 * width_ + 2 * height_ - 4;
    }

    Device device;

  private:
    int width_, height_;
    std::vector<uint32_t> words_;
};

struct Size {
    int width, height;
};

const Size sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {17, 13}, {64, 48}};

class CanaryTest : public ::testing::TestWithParam<Size> {};

TEST_P(CanaryTest, ClearsWriteExactlyThePixelMemory) {
    const Size s = GetParam();
    Framed f(s.width, s.height);
    for (int mode : {0, 1, -7}) {
        f.fill(untouched);
        device_clear(&f.device, mode);
        EXPECT_EQ(f.intact_canaries(), 2 * canary_words) << "mode " << mode;
        EXPECT_EQ(f.border_pixels_changed_from(untouched), f.border_pixels()) << "mode " << mode;
    }
}

TEST_P(CanaryTest, LinesAcrossEveryEdge) {
    const Size s = GetParam();
    const int w = s.width, h = s.height, far = 1 << 20;
    Framed f(s.width, s.height);
    f.fill(0);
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
    EXPECT_EQ(f.intact_canaries(), 2 * canary_words);
    EXPECT_EQ(f.border_pixels_changed_from(0), f.border_pixels());
}

TEST_P(CanaryTest, TrapezoidsBeyondEveryEdge) {
    const Size s = GetParam();
    Framed f(s.width, s.height);
    f.fill(untouched);
    device_clear(&f.device, 1); // depth 0.0
    f.fill(untouched);
    f.device.mode = MODE_COLOR;
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    // Sides far beyond the left and right edges, rows far above and below, stepping attributes
    // across the hidden columns.
    const float boxes[][4] = {
        {-1000, w + 1000, -50, h + 50}, {-0.5f, w, -0.5f, h}, {-3e9f, 3e9f, -1e9f, 1e9f}};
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
        EXPECT_EQ(f.intact_canaries(), 2 * canary_words) << b[0];
    }
    EXPECT_EQ(f.border_pixels_changed_from(untouched), f.border_pixels());
}

TEST_P(CanaryTest, TrianglesOnEveryEdgeInEveryMode) {
    const Size s = GetParam();
    Framed f(s.width, s.height);
    // With an identity projection clip space is model space at w = 1: x = -1 maps to column 0's
    // left edge, x = 1 to the right edge of the device, y = 1 to the top, y = -1 to the bottom.
    mat4_identity(&f.device.transform.projection);
    transform_update(&f.device.transform);
    // Texels in a texture whose rows have gaps; the gap words must never be read.
    const int tw = 3, th = 2, pitch_words = 5;
    std::vector<uint32_t> texels(static_cast<size_t>(pitch_words) * th + canary_words, canary);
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
    for (int mode = 0; mode < 8; mode++) {
        f.fill(untouched);
        device_clear(&f.device, 1);
        f.fill(untouched);
        f.device.mode = mode;
        f.device.foreground = 0x0000FF;
        for (const auto &t : triangles) device_draw_triangle(&f.device, &t[0], &t[1], &t[2]);
        EXPECT_EQ(f.intact_canaries(), 2 * canary_words) << "mode " << mode;
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x < s.width; x++) {
                ASSERT_NE(f.at(x, y), canary) << "gap texel read";
            }
        // Any fill covers the whole device, the edge pixels included.
        if (mode & (MODE_TEXTURE | MODE_COLOR)) {
            EXPECT_EQ(f.border_pixels_changed_from(untouched), f.border_pixels())
                << "mode " << mode;
        }
    }
    for (size_t i = static_cast<size_t>(pitch_words) * th; i < texels.size(); i++) {
        ASSERT_EQ(texels[i], canary);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanaryTest, ::testing::ValuesIn(sizes),
                         [](const ::testing::TestParamInfo<Size> &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
