// The minification rules of one pixel, case by case: the footprint, the level of detail, the
// nearest level, the mix of two levels and the modulation of a texel by a colour. Every expected
// value is worked by hand from the rule's statement in raster/stages/pixel.h.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "raster/stages/pixel.h"
#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The rates are chosen so that every product is exact: a = ux * width and so on.
TEST(PixelFootprint, TheLargerOfAcrossAndDownSquared) {
    struct Case {
        float u, v, inv, su, sv, sw, du, dv, dw, width, height, expected;
        const char *what;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 0, 64, 32, 0, "nothing moves"},
        {0.5f, 0.5f, 1, 0.125f, 0, 0, 0, 0.25f, 0, 64, 32, 64, "across 8 on u, down 8 on v: a tie"},
        {0.5f, 0.5f, 1, 0.125f, 0, 0, 0, 0.5f, 0, 64, 32, 256, "down wins: 16 squared"},
        {0.5f, 0.5f, 1, 0.125f, 0.125f, 0, 0, 0, 0, 64, 32, 80, "across on both: 8^2 + 4^2"},
        {0.5f, 0.5f, 1, 0, 0, 0, 0.125f, 0.125f, 0, 64, 32, 80, "down on both: 8^2 + 4^2"},
        {0.5f, 0.5f, 1, -0.125f, 0, 0, 0, 0, 0, 64, 32, 64, "a step backwards counts the same"},
        {0.5f, 0, 2, 0.5f, 0, 0.5f, 0, 0, 0, 64, 32, 1024,
         "perspective: (0.5 - 0.5 * 0.5) * 2 = 0.5 of u, 32 texels"},
        {0.5f, 0.25f, 2, 0, 0.25f, 0.5f, 0, 0, 0, 64, 32, 1088,
         "perspective on both: u (0 - 0.25) * 2, 32 texels; v (0.25 - 0.125) * 2, 8 texels"},
        {0.5f, 0.5f, 1, 0.0078125f, 0, 0, 0, 0, 0, 64, 32, 0.25f, "half a texel: magnified"},
        {nan, 0.5f, 1, 0.125f, 0, 0, 0, 0.5f, 0, 64, 32, nan, "NaN u: both NaN, down's"},
        {0.5f, 0.5f, nan, 0.125f, 0, 0, 0, 0.5f, 0, 64, 32, nan, "NaN inv"},
        {0.5f, 0.5f, 1, nan, 0, 0, 0, 0.5f, 0, 64, 32, 256, "NaN across: down's"},
        {0.5f, 0.5f, 1, 0.125f, 0, 0, nan, 0.5f, 0, 64, 32, nan, "NaN down: down's, NaN"},
        {0.5f, 0.5f, 1, inf, 0, 0, 0, 0.5f, 0, 64, 32, inf, "infinite across"},
        {0.5f, 0.5f, 1, inf, 0, 0, 0, inf, 0, 64, 32, inf, "infinite both ways: down's"},
        {0.5f, 0.5f, inf, 0, 0, 0, 0, 0, 0, 64, 32, nan, "infinite inv times zero rates"},
        {0.5f, 0.5f, 1, 1e30f, 0, 0, 0, 0, 0, 64, 32, inf, "a square past the largest float"},
    };
    for (const Case &c : cases) {
        const float got =
            pixel_footprint(c.u, c.v, c.inv, c.su, c.sv, c.sw, c.du, c.dv, c.dw, c.width, c.height);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
        else
            EXPECT_EQ(test_support::bits_of(got), test_support::bits_of(c.expected))
                << c.what << ": " << got;
        // NaN counts as magnified.
        EXPECT_EQ(got > 1.0f, !std::isnan(c.expected) && c.expected > 1.0f) << c.what;
    }
}

TEST(PixelLod, HalfTheLogarithmInTwoHundredFiftySixths) {
    struct Case {
        float footprint;
        int32_t lod;
    };
    const Case cases[] = {
        {1.0f, 0},                       // exponent 0, fraction 0
        {std::nextafter(1.0f, 2.0f), 0}, // the fraction's lowest bits are dropped
        {1.5f, 64},                      // fraction 0.5: 128 >> 1
        {2.0f, 128},                     // half a level per doubling of the squared footprint
        {3.0f, 192},                     // 256 + 128, halved
        {4.0f, 256},                     // one level: a footprint of two texels a side
        {7.99f, 383},                    // exponent 2, fraction 255: (512 + 255) >> 1
        {16.0f, 512},
        {1048576.0f, 2560},                         // 2^20: ten levels
        {std::numeric_limits<float>::max(), 16383}, // (256 * 127 + 255) >> 1
        {inf, 16384},                               // exponent 128, fraction 0
    };
    for (const Case &c : cases) EXPECT_EQ(pixel_lod(c.footprint), c.lod) << c.footprint;
}

TEST(PixelLevelNearest, FromHalfALevelBelowAndNeverPastTheLast) {
    struct Case {
        int32_t lod, last, level;
    };
    const Case cases[] = {
        {0, 6, 0},   {128, 6, 0},  {129, 6, 1},  {256, 6, 1},   {384, 6, 1},
        {385, 6, 2}, {1536, 6, 6}, {1537, 6, 6}, {16384, 6, 6}, {16384, 13, 13},
        {300, 0, 0}, {129, 1, 1},  {640, 2, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixel_level_nearest(c.lod, c.last), c.level) << c.lod << ", last " << c.last;
}

TEST(PixelMix, EachByteApartRoundedHalfUp) {
    struct Case {
        uint32_t a, b, w, mixed;
    };
    const Case cases[] = {
        {0x12345678u, 0x9ABCDEF0u, 0, 0x12345678u},   // no weight: a unchanged
        {0x000000FFu, 0x00000000u, 128, 0x00000080u}, // (255 * 128 + 128) >> 8 = 128
        {0x00000000u, 0x000000FFu, 128, 0x00000080u},
        {0x00000000u, 0x000000FFu, 1, 0x00000001u},   // (255 + 128) >> 8
        {0x000000FFu, 0x00000000u, 255, 0x00000001u}, // (255 * 1 + 128) >> 8
        {0x00000000u, 0x000000FFu, 255, 0x000000FEu}, // (255 * 255 + 128) >> 8 = 254
        {0x0000000Au, 0x00000014u, 64, 0x0000000Du},  // (10 * 192 + 20 * 64 + 128) >> 8 = 13
        {0x00FF00FFu, 0xFF00FF00u, 128, 0x80808080u}, // four bytes, no carry between them
        {0xFFFFFFFFu, 0xFFFFFFFFu, 200, 0xFFFFFFFFu}, // the same colour stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixel_mix(c.a, c.b, c.w), c.mixed)
            << std::hex << c.a << " " << c.b << " " << std::dec << c.w;
}

TEST(PixelModulate, EachByteTimesTheColourRoundedToTheNearest) {
    struct Case {
        uint32_t texel, color, product;
    };
    const Case cases[] = {
        {0x123456u, 0xFFFFFFu, 0x123456u},       // white leaves the texel
        {0x123456u, 0x000000u, 0x000000u},       // black makes it black
        {0xFFFFFFu, 0x3A7BC4u, 0x3A7BC4u},       // a white texel takes the colour
        {0x000080u, 0x000080u, 0x000040u},       // (128 * 128 + 127) / 255 = 64
        {0x0000FFu, 0x000001u, 0x000001u},       // (255 + 127) / 255
        {0x000001u, 0x00007Fu, 0x000000u},       // 127 / 255 rounds down ...
        {0x000001u, 0x000080u, 0x000001u},       // ... 128 / 255 up
        {0x0000C8u, 0x000064u, 0x00004Eu},       // 200 * 100 = 20000: 78.4
        {0x80FF40u, 0x808080u, 0x408020u},       // three bytes apart: 64, 128, 32
        {0xFF000000u, 0xFF000000u, 0xFF000000u}, // the top byte too
    };
    for (const Case &c : cases)
        EXPECT_EQ(pixel_modulate(c.texel, c.color), c.product)
            << std::hex << c.texel << " " << c.color;
}

} // namespace
