// Modulation in linear light (MODE_LINEAR): sRGB's tables and the rule that multiplies by them.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "raster/stages/pixel.h"
#include "raster/stages/srgb_tables.h"

using namespace orrelin;

namespace {

double decode(double x) {
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}
double encode(double x) {
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

TEST(LinearModulate, TheTablesAreTheCurveRounded) {
    for (int t = 0; t < 256; t++)
        ASSERT_EQ(srgb_decode_table[t], std::floor(65535.0 * decode(t / 255.0) + 0.5)) << t;
    for (int i = 0; i < 8192; i++)
        ASSERT_EQ(srgb_encode_table[i], std::floor(255.0 * encode(i / 8191.0) + 0.5)) << i;
}

// White light leaves every texel as it is and black makes it black, on each byte apart; any
// light lands within a level of lighting the decoded texel in exact arithmetic.
TEST(LinearModulate, LightsTheDecodedTexel) {
    int worst = 0;
    for (uint32_t t = 0; t < 256; t++) {
        const uint32_t texel = t << 16 | (255 - t) << 8 | (t * 7 & 255);
        ASSERT_EQ(pixel_modulate_linear(texel, 0x00FFFFFFu), texel) << t;
        ASSERT_EQ(pixel_modulate_linear(texel, 0), 0u) << t;
        for (uint32_t c = 0; c < 256; c++) {
            const uint32_t got = pixel_modulate_linear(t << 8, c << 8) >> 8 & 255;
            const double want = 255.0 * encode(decode(t / 255.0) * (c / 255.0));
            const int off = std::abs(static_cast<int>(got) - static_cast<int>(std::lround(want)));
            worst = off > worst ? off : worst;
        }
    }
    EXPECT_LE(worst, 1);
}

// Alpha is not light: the top byte is modulated as pixel_modulate modulates it. Half the light
// takes half the texel's light away, which is less than halving its encoded value.
TEST(LinearModulate, AlphaAsPlainModulation) {
    for (uint32_t a : {0u, 1u, 128u, 254u, 255u})
        for (uint32_t b : {0u, 77u, 255u}) {
            const uint32_t texel = a << 24 | 0x808080u, color = b << 24 | 0x808080u;
            EXPECT_EQ(pixel_modulate_linear(texel, color) >> 24,
                      pixel_modulate(texel, color) >> 24);
        }
    EXPECT_EQ(pixel_modulate_linear(0x808080u, 0x808080u) & 255, 93u);
    EXPECT_EQ(pixel_modulate(0x808080u, 0x808080u) & 255, 64u);
}

} // namespace
