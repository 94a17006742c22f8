#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"

namespace {

// Texel value naming its own row and column.
uint32_t texel(int row, int col) {
    return uint32_t(row) << 12 | uint32_t(col);
}

struct Texture {
    std::vector<uint32_t> words;
    int w, h, pitch_words;
    Texture(int w_, int h_, int pitch_words_ = 0)
        : w(w_), h(h_), pitch_words(pitch_words_ ? pitch_words_ : w_) {
        words.assign(size_t(pitch_words) * h, 0xDEADBEEF); // padding keeps the guard value
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++) words[size_t(r) * pitch_words + c] = texel(r, c);
    }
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

TEST_F(DeviceTexture, TwoByTwoSplitsAtOneHalf) {
    Texture t(2, 2);
    t.bind(&device);
    const struct {
        float u;
        int col;
    } cases[] = {{0, 0}, {0.25f, 0}, {0.4999f, 0}, {0.5f, 1}, {0.75f, 1}, {1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(device_sample(&device, c.u, 0), texel(0, c.col)) << c.u;
        EXPECT_EQ(device_sample(&device, 0, c.u), texel(c.col, 0)) << c.u;
    }
}

TEST_F(DeviceTexture, NearestColumnAndRowOf256) {
    Texture t(256, 256);
    t.bind(&device);
    EXPECT_EQ(device.tex_max_u, 255.0f);
    EXPECT_EQ(device.tex_max_v, 255.0f);
    const struct {
        float u;
        int index;
    } cases[] = {{-0.3f, 0}, {0, 0}, {0.25f, 64}, {0.5f, 128}, {1.0f, 255}, {1.7f, 255}};
    for (const auto &c : cases) {
        EXPECT_EQ(device_sample(&device, c.u, 0.5f), texel(128, c.index)) << c.u;
        EXPECT_EQ(device_sample(&device, 0.5f, c.u), texel(c.index, 128)) << c.u;
    }
}

TEST_F(DeviceTexture, SingleTexelEverywhere) {
    Texture t(1, 1);
    t.bind(&device);
    EXPECT_EQ(device.tex_max_u, 0.0f);
    const float coords[] = {-5, 0, 0.5f, 1, 5, std::numeric_limits<float>::quiet_NaN()};
    for (float u : coords)
        for (float v : coords) EXPECT_EQ(device_sample(&device, u, v), texel(0, 0));
}

TEST_F(DeviceTexture, LargestTextureIsAccepted) {
    Texture t(1024, 1024);
    t.bind(&device);
    EXPECT_EQ(device_sample(&device, 1.0f, 1.0f), texel(1023, 1023));
    EXPECT_EQ(device_sample(&device, 0.5f, 0.0f), texel(0, 512));
}

TEST_F(DeviceTexture, PitchMayExceedTheRow) {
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
            const int row = int(s >> 12), col = int(s & 0xFFF);
            EXPECT_TRUE(row < 3 && col < 5 && s == texel(row, col)) << u << ", " << v;
        }
    EXPECT_EQ(device_sample(&device, inf, -inf), texel(0, 4));
    EXPECT_EQ(device_sample(&device, -1e30f, 1e30f), texel(2, 0));
}

TEST_F(DeviceTexture, EmptySizesAreRefusedAndTheBindingKept) {
    Texture t(4, 4), other(2, 2);
    t.bind(&device);
    const int sizes[][2] = {{0, 2}, {2, 0}, {-1, 3}, {3, -1}, {INT32_MIN, INT32_MIN}};
    for (const auto &s : sizes) {
        device_set_texture(&device, other.words.data(), 8, s[0], s[1]);
        EXPECT_EQ(device.tex_width, 4);
        EXPECT_EQ(device.tex_height, 4);
        EXPECT_EQ(device.texel_rows[0], t.words.data());
        EXPECT_EQ(device_sample(&device, 1, 1), texel(3, 3));
    }
}

TEST_F(DeviceTexture, RowsBeyondASmallerTextureKeepTheirEntries) {
    Texture big(4, 4), small(2, 2);
    big.bind(&device);
    small.bind(&device);
    EXPECT_EQ(device.texel_rows[0], small.words.data());
    EXPECT_EQ(device.texel_rows[2], big.words.data() + 8);
    EXPECT_EQ(device.tex_max_u, 1.0f);
    EXPECT_EQ(device_sample(&device, 1, 1), texel(1, 1));
}

} // namespace
