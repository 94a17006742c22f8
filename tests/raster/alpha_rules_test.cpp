// The alpha rules one pixel at a time: source-over and added light against a plain statement of
// each over every byte triple, the modulated alpha, the alpha test's boundaries and what each
// blend writes, MODE_ALPHA off making every fragment opaque, and alpha carried through clipping
// and the mesh path.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"
#include "raster/fill.h"
#include "raster/mesh.h"
#include "raster/stages/clip.h"
#include "raster/stages/pixel.h"
#include "raster/triangle.h"
#include "scene/scene.h"
#include "support/meshes.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/pictures.h"

using namespace orrelin;
using test_support::GuardedFrame;

namespace {

// x / 255 rounded to the nearest whole number (no x lies halfway).
uint32_t nearest_255th(uint32_t x) {
    return static_cast<uint32_t>(std::lround(static_cast<double>(x) / 255.0));
}

// A word whose three colour bytes differ, from one byte value c and the top byte top.
uint32_t word_of(uint32_t top, uint32_t c) {
    return top << 24 | c << 16 | (255u - c) << 8 | ((c * 7u) & 255u);
}

TEST(PixelOver, EveryAlphaSourceAndPixelByteRoundsToTheNearest) {
    long wrong = 0;
    std::string first;
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t s = 0; s < 256; s++)
            for (uint32_t d = 0; d < 256; d++) {
                const uint32_t sw = word_of(a, s), dw = word_of(d, d ^ 0x35u);
                uint32_t expected = (a + nearest_255th(d * (255u - a))) << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t sc = (sw >> shift) & 255u, dc = (dw >> shift) & 255u;
                    expected |= nearest_255th(sc * a + dc * (255u - a)) << shift;
                }
                const uint32_t got = pixel_over(sw, dw);
                if (got != expected && wrong++ == 0)
                    first = std::to_string(sw) + " over " + std::to_string(dw) + " gave " +
                            std::to_string(got) + ", expected " + std::to_string(expected);
            }
    EXPECT_EQ(wrong, 0) << first;
    // The ends: opaque replaces the colour and covers; clear leaves the pixel as it was.
    EXPECT_EQ(pixel_over(0xFF123456u, 0x00ABCDEFu), 0xFF123456u);
    EXPECT_EQ(pixel_over(0x00123456u, 0x40ABCDEFu), 0x40ABCDEFu);
}

TEST(PixelAdd, EveryAlphaSourceAndPixelByteSaturates) {
    long wrong = 0;
    std::string first;
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t s = 0; s < 256; s++)
            for (uint32_t d = 0; d < 256; d++) {
                const uint32_t sw = word_of(a, s), dw = word_of(d, d ^ 0x35u);
                const uint32_t top = d + a;
                uint32_t expected = (top < 255u ? top : 255u) << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t sc = (sw >> shift) & 255u, dc = (dw >> shift) & 255u;
                    const uint32_t sum = dc + nearest_255th(sc * a);
                    expected |= (sum < 255u ? sum : 255u) << shift;
                }
                const uint32_t got = pixel_add(sw, dw);
                if (got != expected && wrong++ == 0)
                    first = std::to_string(sw) + " added to " + std::to_string(dw) + " gave " +
                            std::to_string(got) + ", expected " + std::to_string(expected);
            }
    EXPECT_EQ(wrong, 0) << first;
}

TEST(PixelModulate, TheTopByteIsTheTwoAlphasProductRounded) {
    for (uint32_t ta = 0; ta < 256; ta++)
        for (uint32_t ca = 0; ca < 256; ca++)
            ASSERT_EQ(pixel_modulate(ta << 24 | 0xFFFFFFu, ca << 24 | 0xFFFFFFu) >> 24,
                      nearest_255th(ta * ca))
                << ta << " times " << ca;
}

TEST(PixelAlpha, TheBlendAndTheTestAreChosenWithinTheirRanges) {
    GuardedFrame f(1, 1);
    EXPECT_EQ(f.device.blend, BLEND_REPLACE);
    EXPECT_EQ(f.device.alpha_cutoff, 0);
    EXPECT_FALSE(pixel_alpha_on(&f.device));
    for (int bad : {-1, 3, 100}) EXPECT_FALSE(device_set_blend(&f.device, bad)) << bad;
    for (int bad : {-1, 256}) EXPECT_FALSE(device_set_alpha_test(&f.device, bad)) << bad;
    EXPECT_EQ(f.device.blend, BLEND_REPLACE);
    EXPECT_EQ(f.device.alpha_cutoff, 0);
    for (int blend : {BLEND_OVER, BLEND_ADD, BLEND_REPLACE}) {
        EXPECT_TRUE(device_set_blend(&f.device, blend));
        EXPECT_EQ(f.device.blend, blend);
    }
    for (int cutoff : {255, 1, 0}) {
        EXPECT_TRUE(device_set_alpha_test(&f.device, cutoff));
        EXPECT_EQ(f.device.alpha_cutoff, cutoff);
    }
}

// One pixel at (1, 0) of a 3 x 1 frame, blank and at depth 0.25 beforehand, by the reference walk
// at rhw z with the 1 x 1 texture texel (MODE_TEXTURE) or the colour r, g, b, a (MODE_COLOR).
struct OnePixel {
    uint32_t word;
    float depth;
};

OnePixel draw_pixel(int mode, int blend, int cutoff, uint32_t texel, Color color, float z) {
    GuardedFrame f(3, 1);
    f.device.depth_rows[0][1] = 0.25f;
    EXPECT_TRUE(device_set_texture(&f.device, &texel, 4, 1, 1));
    EXPECT_TRUE(device_set_blend(&f.device, blend));
    EXPECT_TRUE(device_set_alpha_test(&f.device, cutoff));
    f.device.mode = mode;
    Scanline s{};
    s.start = {{0, 0, 0, 1}, {0, 0}, {color.r * z, color.g * z, color.b * z, color.a * z}, z};
    s.step = {{0, 0, 0, 0}, {0, 0}, {0, 0, 0, 0}, 0};
    s.x = 1;
    s.y = 0;
    s.width = 1;
    device_fill_scanline(&f.device, &s);
    EXPECT_EQ(f.at(0, 0), GuardedFrame::blank);
    EXPECT_EQ(f.at(2, 0), GuardedFrame::blank);
    return {f.at(1, 0), f.device.depth_rows[0][1]};
}

constexpr uint32_t blank = GuardedFrame::blank; // 0x7F7F7F7F

TEST(AlphaTest, AtTheCutoffPassesAndBelowDropsColourAndDepth) {
    struct Case {
        int blend, cutoff;
        uint32_t texel;
        uint32_t word;
        bool depth_written;
    };
    // Texel alpha 200 (0xC8); source-over of 0xC8102030 over the blank word is 0xE3283441 and
    // added light 0xFF8C98A5.
    const Case cases[] = {
        {BLEND_REPLACE, 200, 0xC8102030u, 0xC8102030u, true},
        {BLEND_REPLACE, 201, 0xC8102030u, blank, false},
        {BLEND_REPLACE, 255, 0xC8102030u, blank, false},
        {BLEND_REPLACE, 1, 0x00102030u, blank, false},
        {BLEND_REPLACE, 1, 0x01102030u, 0x01102030u, true},
        {BLEND_OVER, 0, 0xC8102030u, 0xE3283441u, false},
        {BLEND_OVER, 200, 0xC8102030u, 0xE3283441u, false},
        {BLEND_OVER, 201, 0xC8102030u, blank, false},
        {BLEND_OVER, 0, 0x00102030u, blank, false},
        {BLEND_OVER, 0, 0xFFF0E0D0u, 0xFFF0E0D0u, false},
        {BLEND_ADD, 0, 0xC8102030u, 0xFF8C98A5u, false},
        {BLEND_ADD, 200, 0xC8102030u, 0xFF8C98A5u, false},
        {BLEND_ADD, 201, 0xC8102030u, blank, false},
        {BLEND_ADD, 0, 0xFFF0E0D0u, 0xFFFFFFFFu, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("blend " + std::to_string(c.blend) + ", cutoff " + std::to_string(c.cutoff) +
                     ", texel " + std::to_string(c.texel));
        const OnePixel p =
            draw_pixel(MODE_TEXTURE | MODE_ALPHA, c.blend, c.cutoff, c.texel, {1, 1, 1}, 0.5f);
        EXPECT_EQ(p.word, c.word);
        EXPECT_EQ(p.depth, c.depth_written ? 0.5f : 0.25f);
        // Behind the stored depth nothing is written, whatever the blend and the test.
        const OnePixel behind =
            draw_pixel(MODE_TEXTURE | MODE_ALPHA, c.blend, c.cutoff, c.texel, {1, 1, 1}, 0.125f);
        EXPECT_EQ(behind.word, blank);
        EXPECT_EQ(behind.depth, 0.25f);
    }
}

TEST(AlphaTest, WithoutModeAlphaEveryFragmentIsOpaque) {
    // The texel's top byte and the colour's a are not read: the fragment's alpha is 255.
    const Color clear = {1.0f, 0.5f, 0.0f, 0.0f};
    for (int blend : {BLEND_REPLACE, BLEND_OVER, BLEND_ADD}) {
        SCOPED_TRACE("blend " + std::to_string(blend));
        const bool replace = blend == BLEND_REPLACE;
        OnePixel p = draw_pixel(MODE_TEXTURE, blend, 255, 0x00102030u, clear, 0.5f);
        EXPECT_EQ(p.word, blend == BLEND_ADD ? 0xFF8F9FAFu : 0xFF102030u);
        EXPECT_EQ(p.depth, replace ? 0.5f : 0.25f);
        p = draw_pixel(MODE_COLOR, blend, 255, 0, clear, 0.5f);
        EXPECT_EQ(p.word, blend == BLEND_ADD ? 0xFFFFFE7Fu : 0xFFFF7F00u);
        EXPECT_EQ(p.depth, replace ? 0.5f : 0.25f);
        p = draw_pixel(MODE_TEXTURE | MODE_MODULATE, blend, 255, 0x00FF8040u, clear, 0.5f);
        EXPECT_EQ(p.word, blend == BLEND_ADD ? 0xFFFFBF7Fu : 0xFFFF4000u);
    }
    // With MODE_ALPHA the same clear colour is dropped by any cutoff and leaves an over alone.
    EXPECT_EQ(draw_pixel(MODE_COLOR | MODE_ALPHA, BLEND_REPLACE, 1, 0, clear, 0.5f).word, blank);
    EXPECT_EQ(draw_pixel(MODE_COLOR | MODE_ALPHA, BLEND_OVER, 0, 0, clear, 0.5f).word, blank);
}

TEST(AlphaTest, ModulatedAlphaIsTheTexelsTimesTheColours) {
    // a = 0.5 at rhw 1 is the byte 127; the word's alpha is (ta * 127 + 127) / 255.
    for (uint32_t ta : {0u, 1u, 2u, 127u, 128u, 200u, 254u, 255u}) {
        const uint32_t texel = ta << 24 | 0xFF8040u;
        const OnePixel p = draw_pixel(MODE_TEXTURE | MODE_MODULATE | MODE_ALPHA, BLEND_REPLACE, 1,
                                      texel, {1, 1, 1, 0.5f}, 1.0f);
        const uint32_t alpha = nearest_255th(ta * 127u);
        EXPECT_EQ(p.word, alpha == 0 ? blank : alpha << 24 | 0xFF8040u) << ta;
    }
    // The colour's alpha alone under MODE_COLOR.
    EXPECT_EQ(draw_pixel(MODE_COLOR | MODE_ALPHA, BLEND_REPLACE, 1, 0, {1, 1, 1, 0.5f}, 1.0f).word,
              0x7FFFFFFFu);
}

TEST(ClipTriangle, CutCornersCarryAlphaAsTheyCarryColour) {
    // Each corner's a equals its r, so every cut corner's must too.
    Vertex v[3] = {{{0, 0, -1, 1}, {0, 0}, {0.0f, 0, 0, 0.0f}, 1},
                   {{1, 0, 1, 1}, {1, 0}, {1.0f, 0, 0, 1.0f}, 1},
                   {{0, 1, 0.5f, 1}, {0, 1}, {0.3f, 0, 0, 0.3f}, 1}};
    ClipPolygon out;
    ASSERT_GE(clip_triangle(&out, &v[0], &v[1], &v[2], &v[0].pos, &v[1].pos, &v[2].pos), 3);
    bool cut = false;
    for (int k = 0; k < out.count; k++) {
        EXPECT_EQ(out.corners[k].color.a, out.corners[k].color.r) << k;
        cut = cut || (out.corners[k].color.a != 0.0f && out.corners[k].color.a != 1.0f &&
                      out.corners[k].color.a != 0.3f);
    }
    EXPECT_TRUE(cut);
}

TEST(DeviceDrawMesh, CarriesAlphaAsTrianglesOneByOneDo) {
    support::Mesh m = support::sphere_mesh(6, 9, 1.5f);
    for (size_t i = 0; i < m.vertices.size(); i++)
        m.vertices[i].color.a = static_cast<float>(i % 5) * 0.25f;
    auto draw = [&](bool mesh, bool opaque) {
        GuardedFrame f(64, 48, {.fill = FILL_REFERENCE});
        EXPECT_TRUE(device_set_blend(&f.device, BLEND_OVER));
        EXPECT_TRUE(device_set_clipping(&f.device, CLIP_CUT));
        scene_place_camera(&f.device, 1.8f, 0.3f, 0.4f);
        f.device.mode = MODE_COLOR | MODE_ALPHA;
        support::Mesh drawn = m;
        if (opaque)
            for (Vertex &v : drawn.vertices) v.color.a = 1.0f;
        if (mesh)
            EXPECT_EQ(device_draw_mesh(&f.device, drawn.vertices.data(), drawn.vertex_count(),
                                       drawn.indices.data(), drawn.triangle_count()),
                      MESH_OK);
        else
            support::draw_one_by_one(&f.device, drawn);
        test_support::Pictures p;
        p.take(f, mesh ? "mesh" : "one by one");
        return p;
    };
    const test_support::Pictures one_by_one = draw(false, false);
    EXPECT_EQ(test_support::pictures_difference(draw(true, false), one_by_one), "");
    EXPECT_NE(test_support::pictures_difference(draw(true, true), one_by_one), "");
}

} // namespace
