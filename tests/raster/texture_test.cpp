#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"

using namespace orrelin;

namespace {

// Texel value naming its own row and column (each below 2^14).
uint32_t texel(int row, int col) {
    return uint32_t(row) << 14 | uint32_t(col);
}

struct Texture {
    std::vector<uint32_t> words;
    int w, h, pitch_words;
    // A pitch of 0 means tightly packed rows; otherwise it counts words and must be at least the
    // width, or rows would overwrite each other.
    Texture(int w_, int h_, int pitch_words_ = 0)
        : w(w_), h(h_), pitch_words(pitch_words_ ? pitch_words_ : w_) {
        words.assign(size_t(pitch_words) * h, 0xDEADBEEF); // padding keeps the guard value
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++) words[size_t(r) * pitch_words + c] = texel(r, c);
    }
    // The pitch is passed in bytes, hence the factor 4. The device's row pointers point into
    // `words`, so the texture must outlive any sampling through this binding.
    void bind(Device *d) { device_set_texture(d, words.data(), 4 * pitch_words, w, h); }
};

class DeviceTexture : public ::testing::Test {
  protected:
    void SetUp() override { device_init(&device, 4, 4, nullptr); }
    void TearDown() override { device_release(&device); }
    Device device;
};

TEST_F(DeviceTexture, DefaultTextureIsTwoByTwoBlack) {
    const float coords[] = {-1, 0, 0.25f, 0.5f, 0.75f, 1, 3};
    for (float u : coords)
        for (float v : coords) EXPECT_EQ(device_sample(&device, u, v), 0u);
}

// Square textures of every kind of size, each coordinate on either axis (the other at 0.5):
// the nearest texel, coordinate * (size - 1) + 0.5 truncated, clamped to the edges.
TEST_F(DeviceTexture, NearestTexelOnEitherAxis) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int size;
        float coordinate;
        int index;
    } cases[] = {
        // One texel for every coordinate, NaN included.
        {1, -5, 0},
        {1, 0, 0},
        {1, 0.5f, 0},
        {1, 1, 0},
        {1, 5, 0},
        {1, nan, 0},
        // Two texels split at one half.
        {2, 0, 0},
        {2, 0.25f, 0},
        {2, 0.4999f, 0},
        {2, 0.5f, 1},
        {2, 0.75f, 1},
        {2, 1, 1},
        {256, -0.3f, 0},
        {256, 0, 0},
        {256, 0.25f, 64},
        {256, 0.5f, 128},
        {256, 1.0f, 255},
        {256, 1.7f, 255},
        {1024, 0, 0},
        {1024, 0.5f, 512},
        {1024, 1.0f, 1023},
        {1024, 2.0f, 1023},
    };
    for (int size : {1, 2, 256, 1024}) {
        SCOPED_TRACE(::testing::Message() << size << " x " << size);
        Texture t(size, size);
        t.bind(&device);
        EXPECT_EQ(device.tex_max_u, size - 1.0f);
        EXPECT_EQ(device.tex_max_v, size - 1.0f);
        // Half of size - 1, plus 0.5, is exactly size / 2: 128 for 256, and 0.5 truncated to 0 for
        // size 1.
        const int middle = size / 2; // where 0.5 lands
        for (const auto &c : cases) {
            if (c.size != size) continue;
            EXPECT_EQ(device_sample(&device, c.coordinate, 0.5f), texel(middle, c.index))
                << "u " << c.coordinate;
            EXPECT_EQ(device_sample(&device, 0.5f, c.coordinate), texel(c.index, middle))
                << "v " << c.coordinate;
        }
    }
}

TEST_F(DeviceTexture, PitchMayExceedTheRow) {
    // Each row has 3 texels and 5 guard words, so stepping by width instead of pitch would read
    // the guard value for row 1.
    Texture t(3, 2, 8); // rows 32 bytes apart
    t.bind(&device);
    EXPECT_EQ(device.texel_rows[1], t.words.data() + 8);
    EXPECT_EQ(device_sample(&device, 1, 1), texel(1, 2));
    EXPECT_EQ(device_sample(&device, 0.5f, 1), texel(1, 1));
}

TEST_F(DeviceTexture, CoordinatesOfAnySizeStayInside) {
    Texture t(5, 3);
    t.bind(&device);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float coords[] = {nan, -nan, inf, -inf, 1e30f, -1e30f, 3e9f, -3e9f, 4.2949673e9f, 0.5f};
    for (float u : coords)
        for (float v : coords) {
            const uint32_t s = device_sample(&device, u, v);
            const int row = int(s >> 14), col = int(s & 0x3FFF);
            EXPECT_TRUE(row < 3 && col < 5 && s == texel(row, col)) << u << ", " << v;
        }
    EXPECT_EQ(device_sample(&device, inf, -inf), texel(0, 4));
    EXPECT_EQ(device_sample(&device, -1e30f, 1e30f), texel(2, 0));
}

// What device_set_texture cannot take is refused, and the binding stays as it was: no texels, a
// side below 1 or past the limit, rows that overlap, rows out of a pointer's reach.
TEST_F(DeviceTexture, UnusableTexturesAreRefusedAndTheBindingKept) {
    Texture t(4, 4), other(2, 2);
    ASSERT_TRUE(device_set_texture(&device, t.words.data(), 16, 4, 4));
    const void *bits = other.words.data();
    const int over = DEVICE_MAX_TEXTURE_SIDE + 1;
    const struct {
        const void *bits;
        int pitch, w, h;
    } cases[] = {
        {bits, 8, 0, 2},
        {bits, 8, 2, 0},
        {bits, 8, -1, 3},
        {bits, 8, 3, -1},
        {bits, 8, INT32_MIN, INT32_MIN},
        {nullptr, 8, 2, 2},
        {nullptr, 4, 1, 1},
        {bits, 4 * over, over, 1},
        {bits, 4, 1, over},
        {bits, 8, INT32_MAX, INT32_MAX},
        {bits, 4, 2, 2},
        {bits, -4, 2, 2},
        {bits, 0, 2, 2},
        {bits, 7, 2, 2},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(device_set_texture(&device, c.bits, c.pitch, c.w, c.h))
            << c.w << " x " << c.h << ", pitch " << c.pitch;
        EXPECT_EQ(device.tex_width, 4);
        EXPECT_EQ(device.tex_height, 4);
        EXPECT_EQ(device.texel_rows[0], t.words.data());
        EXPECT_EQ(device_sample(&device, 1, 1), texel(3, 3));
    }
}

// The largest sides there are, each with a single texel on the other axis; a single row needs no
// pitch, so any is taken.
TEST_F(DeviceTexture, TheLargestSidesAreTaken) {
    const int side = DEVICE_MAX_TEXTURE_SIDE;
    Texture wide(side, 1), tall(1, side);
    EXPECT_TRUE(device_set_texture(&device, wide.words.data(), 0, side, 1));
    EXPECT_EQ(device_sample(&device, 1, 0), texel(0, side - 1));
    EXPECT_EQ(device_sample(&device, 0.5f, 0), texel(0, side / 2));
    EXPECT_TRUE(device_set_texture(&device, tall.words.data(), 4, 1, side));
    EXPECT_EQ(device.texel_rows[side - 1], tall.words.data() + (side - 1));
    EXPECT_EQ(device_sample(&device, 0, 1), texel(side - 1, 0));
    // Rows that run up through memory.
    Texture pair(3, 2);
    EXPECT_TRUE(device_set_texture(&device, pair.words.data() + 3, -12, 3, 2));
    EXPECT_EQ(device_sample(&device, 0, 1), texel(0, 0));
}

TEST_F(DeviceTexture, RowsBeyondASmallerTextureKeepTheirEntries) {
    Texture big(4, 4), small(2, 2);
    big.bind(&device);
    small.bind(&device);
    EXPECT_EQ(device.texel_rows[0], small.words.data());
    // Binding two rows rewrites entries 0 and 1 only; entry 2 still points at word 2 * 4 of the
    // larger texture.
    EXPECT_EQ(device.texel_rows[2], big.words.data() + 8);
    EXPECT_EQ(device.tex_max_u, 1.0f);
    EXPECT_EQ(device_sample(&device, 1, 1), texel(1, 1));
}

} // namespace
