// Mipmap chains: their sizes, the box filter, caller-made levels and what binding them refuses,
// and drawing with them: the device's chain and a caller's of the same base draw alike, and the
// levels are read where a pixel is minified, not where it is magnified.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/mat4.h"
#include "raster/device.h"
#include "raster/fill.h"
#include "raster/mipmap.h"
#include "raster/triangle.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/pictures.h"

using namespace orrelin;
using test_support::GuardedFrame;
using test_support::Pictures;

namespace {

constexpr int mipmapped[] = {FILTER_NEAREST_MIPMAP_NEAREST, FILTER_BILINEAR_MIPMAP_NEAREST,
                             FILTER_NEAREST_MIPMAP_LINEAR, FILTER_BILINEAR_MIPMAP_LINEAR};

// --- Sizes ---

TEST(MipmapChain, LevelsAndTexelsOfEveryShape) {
    struct Case {
        int w, h, levels;
        size_t texels;
    };
    const Case cases[] = {
        {1, 1, 1, 0},
        {2, 1, 2, 1},
        {1, 2, 2, 1},
        {2, 2, 2, 1},
        {3, 3, 2, 1},           // 1 x 1 below
        {13, 7, 4, 18 + 3 + 1}, // 6 x 3, 3 x 1, 1 x 1
        {64, 32, 7, 512 + 128 + 32 + 8 + 2 + 1},
        {8, 1, 4, 4 + 2 + 1}, // a single row halves across only
        {1, 8, 4, 4 + 2 + 1},
        {256, 256, 9, 21845}, // (65536 - 1) / 3
        {8192, 1, 14, 8191},
        {8192, 8192, 14, 22369621}, // (8192^2 - 1) / 3
        {0, 5, 0, 0},
        {5, 0, 0, 0},
        {-1, 4, 0, 0}, // a side below 1 has no chain
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mipmap_level_count(c.w, c.h), c.levels) << c.w << " x " << c.h;
        EXPECT_EQ(mipmap_chain_texels(c.w, c.h), c.texels) << c.w << " x " << c.h;
    }
}

// The chain's memory is about a third of the base: at most a third, plus a side's worth where
// the texture is long and thin.
TEST(MipmapChain, AtMostAThirdOfTheBasePlusASide) {
    for (int w = 1; w <= 80; w++)
        for (int h = 1; h <= 80; h++) {
            const size_t bound =
                static_cast<size_t>(w) * h / 3 + static_cast<size_t>(w > h ? w : h);
            EXPECT_LE(mipmap_chain_texels(w, h), bound) << w << " x " << h;
        }
}

// --- The box filter ---

// Each byte apart, (a + b + c + d + 2) >> 2: a half rounds up, the top byte too.
TEST(MipmapReduce, AKnownTwoByTwo) {
    // Bytes from the top: 255s; 0 0 1 1 (4 -> 1); 0 0 0 1 (3 -> 0); 1 2 2 2 (9 -> 2).
    const uint32_t texels[4] = {0xFF000001u, 0xFF000002u, 0xFF010002u, 0xFF010102u};
    uint32_t out[2] = {0, 0x5A5A5A5Au};
    mipmap_reduce(texels, 8, 2, 2, out);
    EXPECT_EQ(out[0], 0xFF010002u);
    EXPECT_EQ(out[1], 0x5A5A5A5Au) << "one texel written";
}

// Odd sides drop their last column or row; a side of 1 repeats its one column or row in each box;
// rows are found by the pitch, padding and bottom-up rows included.
TEST(MipmapReduce, OddSidesSingleRowsAndPitches) {
    struct Case {
        const char *what;
        int w, h, pitch_words, first_row; // first_row: the word row 0 starts at
        std::vector<uint32_t> memory;
        std::vector<uint32_t> expected;
    };
    const uint32_t pad = 0xDEADBEEFu;
    const Case cases[] = {
        {"3 x 1: the third texel dropped, the row taken twice", 3, 1, 3, 0, {10, 20, 90}, {15}},
        {"1 x 3: the third row dropped, the column taken twice", 1, 3, 1, 0, {10, 20, 90}, {15}},
        {"1 x 1 stays", 1, 1, 1, 0, {77}, {77}},
        {"5 x 3 -> 2 x 1",
         5,
         3,
         5,
         0,
         {0, 4, 8, 12, 100, 1, 5, 9, 13, 100, 200, 200, 200, 200, 200},
         {3, 11}},
        {"rows a word past the texels", 2, 2, 3, 0, {4, 8, pad, 12, 16, pad}, {10}},
        {"bottom-up rows: row 0 last in memory", 2, 3, -2, 4, {200, 200, 12, 16, 4, 8}, {10}},
        {"4 x 4 -> 2 x 2",
         4,
         4,
         4,
         0,
         {0, 0, 4, 4, 0, 0, 4, 4, 8, 8, 255, 255, 8, 9, 255, 254},
         {0, 4, 8, 255}},
    };
    for (const Case &c : cases) {
        std::vector<uint32_t> out(c.expected.size() + 1, 0x5A5A5A5Au);
        mipmap_reduce(c.memory.data() + c.first_row, 4 * c.pitch_words, c.w, c.h, out.data());
        EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end() - 1), c.expected) << c.what;
        EXPECT_EQ(out.back(), 0x5A5A5A5Au) << c.what << ": written past the level";
    }
}

// --- Caller-made levels ---

// A texture's full chain made by mipmap_reduce, the base's rows pitch_words apart, and the
// TextureLevel records of it.
struct Chain {
    int w, h;
    std::vector<std::vector<uint32_t>> words; // [0]: the base
    std::vector<TextureLevel> levels;

    Chain(int w_, int h_, uint32_t seed, int pitch_words = 0) : w(w_), h(h_) {
        if (pitch_words < w) pitch_words = w;
        std::vector<uint32_t> base(static_cast<size_t>(pitch_words) * h, 0xDEADBEEFu);
        uint32_t x = seed;
        for (int y = 0; y < h; y++)
            for (int i = 0; i < w; i++) {
                x = x * 1664525u + 1013904223u;
                base[static_cast<size_t>(y) * pitch_words + i] = x >> 8;
            }
        words.push_back(std::move(base));
        levels.push_back({words[0].data(), 4 * pitch_words, w, h});
        for (int k = 1; k < mipmap_level_count(w, h); k++) {
            const TextureLevel &above = levels[k - 1];
            const int lw = above.width > 1 ? above.width / 2 : 1;
            const int lh = above.height > 1 ? above.height / 2 : 1;
            std::vector<uint32_t> level(static_cast<size_t>(lw) * lh);
            mipmap_reduce(above.bits, above.pitch, above.width, above.height, level.data());
            words.push_back(std::move(level));
            levels.push_back({words[k].data(), 4 * lw, lw, lh});
        }
    }
    int count() const { return static_cast<int>(levels.size()); }
};

// What a binding leaves the device reading.
struct Binding {
    const uint32_t *row0;
    int width, height, count;
    bool given;
    const uint32_t *level_texels[DEVICE_MAX_TEXTURE_LEVELS];

    explicit Binding(const Device *d)
        : row0(d->texel_rows[0]), width(d->tex_width), height(d->tex_height),
          count(d->tex_level_count), given(d->tex_levels_given), level_texels{} {
        for (int k = 1; k < count; k++) level_texels[k] = d->tex_levels[k].texels;
    }
    bool operator==(const Binding &o) const {
        if (row0 != o.row0 || width != o.width || height != o.height || count != o.count ||
            given != o.given)
            return false;
        for (int k = 1; k < count; k++)
            if (level_texels[k] != o.level_texels[k]) return false;
        return true;
    }
};

class TextureLevels : public ::testing::Test {
  protected:
    void SetUp() override {
        device_init(&device, 4, 4, nullptr);
        ASSERT_TRUE(device_set_filter(&device, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR));
    }
    void TearDown() override { device_release(&device); }
    Device device;
};

// Each refusal returns false and keeps the binding before it, the caller's levels included.
TEST_F(TextureLevels, RefusalsKeepTheBinding) {
    Chain bound(16, 8, 1);
    ASSERT_TRUE(device_set_texture_levels(&device, bound.levels.data(), 3));
    const Binding before(&device);
    ASSERT_EQ(before.count, 3);
    ASSERT_TRUE(before.given);

    Chain offered(32, 16, 2); // six levels
    std::vector<uint8_t> bytes(4 * 16 * 8 + 8);
    struct Refusal {
        const char *what;
        int count;
        std::function<void(std::vector<TextureLevel> *)> spoil;
    };
    const Refusal refusals[] = {
        {"no levels", 0, nullptr},
        {"a count of -1", -1, [](std::vector<TextureLevel> *) {}},
        {"a count of 0", 0, [](std::vector<TextureLevel> *) {}},
        {"a level past 1 x 1", 7, [](std::vector<TextureLevel> *) {}},
        {"the largest count", INT_MAX, [](std::vector<TextureLevel> *) {}},
        {"no base texels", 6, [](std::vector<TextureLevel> *l) { (*l)[0].bits = nullptr; }},
        {"a base of no width", 6, [](std::vector<TextureLevel> *l) { (*l)[0].width = 0; }},
        {"a level one texel narrow", 6, [](std::vector<TextureLevel> *l) { (*l)[1].width = 15; }},
        {"a level one texel wide", 6, [](std::vector<TextureLevel> *l) { (*l)[1].width = 17; }},
        {"a level one row short", 3, [](std::vector<TextureLevel> *l) { (*l)[2].height = 3; }},
        {"a level with its sides swapped", 3,
         [](std::vector<TextureLevel> *l) { std::swap((*l)[2].width, (*l)[2].height); }},
        {"the last level 2 x 1 as 1 x 1", 6,
         [](std::vector<TextureLevel> *l) { (*l)[5].width = 2; }},
        {"a level without texels", 6, [](std::vector<TextureLevel> *l) { (*l)[3].bits = nullptr; }},
        {"a level's rows overlapping", 6, [](std::vector<TextureLevel> *l) { (*l)[1].pitch = 60; }},
        {"a level's rows not a word apart", 6,
         [](std::vector<TextureLevel> *l) { (*l)[1].pitch = 66; }},
        {"a level's rows overlapping bottom up", 6,
         [](std::vector<TextureLevel> *l) { (*l)[2].pitch = -28; }},
        {"a level off a word's alignment", 6,
         [&bytes](std::vector<TextureLevel> *l) { (*l)[1].bits = bytes.data() + 2; }},
    };
    for (const Refusal &r : refusals) {
        std::vector<TextureLevel> levels = offered.levels;
        if (r.spoil) r.spoil(&levels);
        EXPECT_FALSE(device_set_texture_levels(&device, r.spoil ? levels.data() : nullptr, r.count))
            << r.what;
        EXPECT_TRUE(Binding(&device) == before) << r.what;
    }
    // The same levels unspoilt are taken.
    EXPECT_TRUE(device_set_texture_levels(&device, offered.levels.data(), 6));
    EXPECT_EQ(device.tex_level_count, 6);
}

// A base alone, part of a chain or all of it; levels bottom up, padded or a single row with any
// pitch.
TEST_F(TextureLevels, WhatFitsIsBoundAsGiven) {
    Chain chain(16, 8, 3);
    for (int count = 1; count <= chain.count(); count++) {
        ASSERT_TRUE(device_set_texture_levels(&device, chain.levels.data(), count)) << count;
        EXPECT_EQ(device.tex_level_count, count);
        EXPECT_TRUE(device.tex_levels_given);
        EXPECT_EQ(device.texel_rows[0], chain.words[0].data());
        EXPECT_EQ(device.tex_width, 16);
        for (int k = 1; k < count; k++) {
            EXPECT_EQ(device.tex_levels[k].texels, chain.words[k].data());
            EXPECT_EQ(device.tex_levels[k].width, chain.levels[k].width);
            EXPECT_EQ(device.tex_levels[k].height, chain.levels[k].height);
        }
    }
    // Level 1 (8 x 4) bottom up in a padded block, the 2 x 1 level with a meaningless pitch.
    std::vector<uint32_t> padded(10 * 4, 0xDEADBEEFu);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            padded[static_cast<size_t>(3 - y) * 10 + x] = chain.words[1][y * 8 + x];
    std::vector<TextureLevel> levels = chain.levels;
    levels[1] = {padded.data() + 30, -40, 8, 4};
    levels[3].pitch = 3;
    levels[4].pitch = 0;
    ASSERT_TRUE(device_set_texture_levels(&device, levels.data(), chain.count()));
    EXPECT_EQ(device.tex_levels[1].pitch, -10);
    EXPECT_EQ(device.tex_levels[1].texels[-10 * 3 + 7], chain.words[1][3 * 8 + 7]);
}

// A mipmapped filter does not replace levels the caller gave with the device's own, and a later
// device_set_texture makes the device's own again.
TEST_F(TextureLevels, TheDeviceMakesItsChainOnlyForItsOwnBindings) {
    Chain chain(16, 8, 4);
    ASSERT_TRUE(device_set_texture_levels(&device, chain.levels.data(), 2));
    for (int filter : mipmapped) ASSERT_TRUE(device_set_filter(&device, FILTER_NEAREST, filter));
    EXPECT_EQ(device.tex_level_count, 2);
    EXPECT_EQ(device.tex_levels[1].texels, chain.words[1].data());

    ASSERT_TRUE(device_set_texture(&device, chain.words[0].data(), 64, 16, 8));
    EXPECT_FALSE(device.tex_levels_given);
    EXPECT_EQ(device.tex_level_count, 5);
    ASSERT_NE(device.tex_chain, nullptr);
    for (int k = 1; k < 5; k++) {
        const TexelLevel *level = &device.tex_levels[k];
        ASSERT_EQ(level->width, chain.levels[k].width);
        ASSERT_EQ(level->height, chain.levels[k].height);
        for (int y = 0; y < level->height; y++)
            for (int x = 0; x < level->width; x++)
                EXPECT_EQ(level->texels[y * level->pitch + x],
                          chain.words[k][static_cast<size_t>(y) * level->width + x])
                    << "level " << k << " (" << x << ", " << y << ")";
    }
}

// A plain filter makes no chain; switching to a mipmapped one makes it then.
TEST(TextureChain, MadeOnlyOnceAMipmappedFilterIsOn) {
    Device d;
    device_init(&d, 4, 4, nullptr);
    Chain chain(16, 8, 5);
    ASSERT_TRUE(device_set_filter(&d, FILTER_BILINEAR, FILTER_BILINEAR));
    ASSERT_TRUE(device_set_texture(&d, chain.words[0].data(), 64, 16, 8));
    EXPECT_EQ(d.tex_chain, nullptr);
    EXPECT_EQ(d.tex_level_count, 1);
    ASSERT_TRUE(device_set_filter(&d, FILTER_BILINEAR, FILTER_NEAREST_MIPMAP_NEAREST));
    EXPECT_NE(d.tex_chain, nullptr);
    EXPECT_EQ(d.tex_level_count, 5);
    EXPECT_GE(d.tex_chain_texels, mipmap_chain_texels(16, 8));
    device_release(&d);
}

// --- Drawing ---

// How a floor's texture is bound.
enum class Bind {
    filter_then_texture, // device_set_filter, then device_set_texture: the binding makes the chain
    texture_then_filter, // device_set_texture, then the filter: the filter makes it
    after_a_smaller,     // as the first, after a smaller texture's chain: the chain grows
    caller_levels,       // device_set_texture_levels with the whole chain
};

struct FloorScene {
    int width, height;
    float eye[3], look[3];
    float uv_lo, uv_hi;
};

// A floor from -40 to 40 across and 0 to 400 ahead, textured from uv_lo to uv_hi on both axes,
// cut at the near plane.
const FloorScene far_floor{64, 48, {0.3f, -2, 1.2f}, {0.5f, 30, 0}, -3, 5};
// The same floor seen from straight above and close, one texture over it all: every pixel
// magnified.
const FloorScene near_floor{64, 48, {0, 200, 10}, {0, 200, 0}, 0, 1};

Pictures draw_floor(const FloorScene &scene, const Chain &chain, int wrap, int magnify, int minify,
                    Bind bind, int count = 0) {
    GuardedFrame f(scene.width, scene.height, {.prefill = test_support::Prefill::numbered});
    Device *d = &f.device;
    device_set_clipping(d, CLIP_CUT);
    device_set_wrap(d, wrap, wrap);
    const TextureLevel &base = chain.levels[0];
    Chain smaller(5, 3, 99);
    switch (bind) {
    case Bind::after_a_smaller:
        EXPECT_TRUE(device_set_filter(d, magnify, minify));
        EXPECT_TRUE(device_set_texture(d, smaller.words[0].data(), 20, 5, 3));
        [[fallthrough]];
    case Bind::filter_then_texture:
        EXPECT_TRUE(device_set_filter(d, magnify, minify));
        EXPECT_TRUE(device_set_texture(d, base.bits, base.pitch, base.width, base.height));
        break;
    case Bind::texture_then_filter:
        EXPECT_TRUE(device_set_texture(d, base.bits, base.pitch, base.width, base.height));
        EXPECT_TRUE(device_set_filter(d, magnify, minify));
        break;
    case Bind::caller_levels:
        EXPECT_TRUE(device_set_filter(d, magnify, minify));
        EXPECT_TRUE(
            device_set_texture_levels(d, chain.levels.data(), count ? count : chain.count()));
        break;
    }
    Vertex corners[4] = {};
    const float at[4][2] = {{-40, 0}, {40, 0}, {40, 400}, {-40, 400}};
    const float uv[4][2] = {{scene.uv_lo, scene.uv_lo},
                            {scene.uv_hi, scene.uv_lo},
                            {scene.uv_hi, scene.uv_hi},
                            {scene.uv_lo, scene.uv_hi}};
    for (int i = 0; i < 4; i++) {
        corners[i].pos = {at[i][0], at[i][1], 0, 1};
        corners[i].uv = {uv[i][0], uv[i][1]};
        corners[i].color = {0.9f, 0.5f, 0.2f};
    }
    Vec4 eye = {scene.eye[0], scene.eye[1], scene.eye[2], 1};
    Vec4 look = {scene.look[0], scene.look[1], scene.look[2], 1}, up = {0, 0, 1, 1};
    if (scene.eye[0] == scene.look[0] && scene.eye[1] == scene.look[1]) up = {0, 1, 0, 1};
    mat4_look_at(&d->transform.view, &eye, &look, &up);
    transform_update(&d->transform);
    Pictures out;
    const int modes[] = {MODE_TEXTURE, MODE_TEXTURE | MODE_COLOR | MODE_MODULATE};
    for (int mode : modes) {
        d->mode = mode;
        device_clear(d, 1);
        device_draw_triangle(d, &corners[0], &corners[1], &corners[2]);
        device_draw_triangle(d, &corners[2], &corners[3], &corners[0]);
        out.take(f, "mode " + std::to_string(mode));
    }
    return out;
}

// The pixels two drawings differ in.
size_t words_apart(const Pictures &a, const Pictures &b) {
    size_t n = 0;
    for (size_t p = 0; p < a.words.size() && p < b.words.size(); p++)
        for (size_t i = 0; i < a.words[p].size() && i < b.words[p].size(); i++)
            n += a.words[p][i] != b.words[p][i];
    return n;
}

// However the device comes by its chain, and when a caller makes the same chain, the bits are
// the same: under every mipmapped filter, each wrap, over odd and even sides.
TEST(MipmapDrawing, TheDevicesChainAndACallersOfTheSameBaseDrawAlike) {
    const Chain chains[] = {Chain(64, 32, 6), Chain(13, 7, 7, 14), Chain(1, 16, 8)};
    for (const Chain &chain : chains)
        for (int wrap : {WRAP_CLAMP, WRAP_REPEAT, WRAP_MIRROR})
            for (int minify : mipmapped) {
                SCOPED_TRACE(std::to_string(chain.w) + " x " + std::to_string(chain.h) + ", wrap " +
                             std::to_string(wrap) + ", minify " + std::to_string(minify));
                const Pictures expected = draw_floor(far_floor, chain, wrap, FILTER_BILINEAR,
                                                     minify, Bind::filter_then_texture);
                for (Bind bind :
                     {Bind::texture_then_filter, Bind::after_a_smaller, Bind::caller_levels})
                    EXPECT_EQ(test_support::pictures_difference(
                                  draw_floor(far_floor, chain, wrap, FILTER_BILINEAR, minify, bind),
                                  expected),
                              "")
                        << "bind " << static_cast<int>(bind);
            }
}

// Levels of one colour each, 0x101010 * k for level k, 64 x 64 down to 1 x 1, and pixels whose
// coordinates move by a known step across or down: the footprint is the step squared in base
// texels, and the colour shows the level read and, under a mipmap-linear filter, the mix of two.
// Worked by hand from the footprint's float bits.
struct UniformLevels {
    static constexpr int side = 64, count = 7;
    std::vector<std::vector<uint32_t>> words;
    std::vector<TextureLevel> chain;
    UniformLevels() {
        for (int k = 0; k < count; k++) {
            const int n = side >> k;
            words.emplace_back(static_cast<size_t>(n) * n, 0x101010u * static_cast<uint32_t>(k));
            chain.push_back({words.back().data(), 4 * n, n, n});
        }
    }
};

constexpr uint32_t level_colour(uint32_t k) {
    return 0x101010u * k;
}
// pixel_mix of levels k and k + 1 by w.
constexpr uint32_t mixed_colour(uint32_t k, uint32_t w) {
    return 0x010101u * (16 * k + ((16 * w + 128) >> 8));
}

struct LevelCase {
    float texels_per_pixel;
    int given;                      // levels bound
    uint32_t nearest_level, linear; // mipmap-nearest's colour, mipmap-linear's
};

const LevelCase level_cases[] = {
    {0.5f, 7, level_colour(0), level_colour(0)},      // magnified
    {1.0f, 7, level_colour(0), level_colour(0)},      // a footprint of 1 is not minified
    {1.25f, 7, level_colour(0), mixed_colour(0, 72)}, // 1.5625: fraction 144, lod 72
    {1.5f, 7, level_colour(1), mixed_colour(0, 144)}, // 2.25: exponent 1, fraction 32, lod 144
    {2.0f, 7, level_colour(1), level_colour(1)},      // 4: lod 256, level 1 alone
    {3.0f, 7, level_colour(2), mixed_colour(1, 144)}, // 9: exponent 3, fraction 32, lod 400
    {64.0f, 7, level_colour(6), level_colour(6)},     // lod 1536: the last level
    {1000.0f, 7, level_colour(6), level_colour(6)},   // past it
    {64.0f, 3, level_colour(2), level_colour(2)},     // the last given
    {3.0f, 2, level_colour(1), level_colour(1)},
    {1.5f, 1, level_colour(0), level_colour(0)}, // the base alone
};

bool linear_between_levels(int minify) {
    return minify == FILTER_NEAREST_MIPMAP_LINEAR || minify == FILTER_BILINEAR_MIPMAP_LINEAR;
}

// A span of one pixel with the step across, no rates down (a program's own span).
TEST(MipmapDrawing, TheLevelFollowsTheFootprintAcross) {
    const UniformLevels levels;
    Device d;
    device_init(&d, 4, 1, nullptr);
    d.mode = MODE_TEXTURE;
    d.background = 0xABCDEFu; // no level's colour
    for (const LevelCase &c : level_cases)
        for (int minify : mipmapped) {
            ASSERT_TRUE(device_set_filter(&d, FILTER_NEAREST, minify));
            ASSERT_TRUE(device_set_texture_levels(&d, levels.chain.data(), c.given));
            device_clear(&d, 0);
            Scanline span{};
            span.start.uv = {0.5f, 0.5f};
            span.start.rhw = 1.0f;
            span.step.uv.u = c.texels_per_pixel / UniformLevels::side;
            span.width = 1;
            device_fill_scanline(&d, &span);
            EXPECT_EQ(d.frame_rows[0][0],
                      linear_between_levels(minify) ? c.linear : c.nearest_level)
                << c.texels_per_pixel << " texels a pixel, " << c.given << " levels, minify "
                << minify;
        }
    device_release(&d);
}

// A triangle whose coordinates move down the screen only, u in one and v in the other: the rates
// down come from its plane. The transform is the identity, so clip (-1, 1) is the top left corner
// of the 64 x 64 device and (-1, -1) the bottom left.
TEST(MipmapDrawing, TheLevelFollowsTheFootprintDown) {
    const UniformLevels levels;
    Device d;
    device_init(&d, 64, 64, nullptr);
    Mat4 identity;
    mat4_identity(&identity);
    d.transform.world = d.transform.view = d.transform.projection = identity;
    transform_update(&d.transform);
    d.mode = MODE_TEXTURE;
    d.background = 0xABCDEFu;
    for (int axis = 0; axis < 2; axis++)
        for (const LevelCase &c : level_cases)
            for (int minify : mipmapped) {
                ASSERT_TRUE(device_set_filter(&d, FILTER_BILINEAR, minify));
                ASSERT_TRUE(device_set_texture_levels(&d, levels.chain.data(), c.given));
                device_clear(&d, 0);
                // Over the device's 64 rows the coordinate grows by 64 steps of a pixel's texels.
                const float bottom = c.texels_per_pixel;
                Vertex corners[3] = {};
                corners[0].pos = {-1, 1, 0.5f, 1};
                corners[1].pos = {1, 1, 0.5f, 1};
                corners[2].pos = {-1, -1, 0.5f, 1};
                for (Vertex &corner : corners) corner.uv = {0.5f, 0.5f};
                (axis ? corners[2].uv.v : corners[2].uv.u) = 0.5f + bottom;
                device_draw_triangle(&d, &corners[0], &corners[1], &corners[2]);
                for (int y : {5, 30}) {
                    EXPECT_EQ(d.frame_rows[y][2],
                              linear_between_levels(minify) ? c.linear : c.nearest_level)
                        << c.texels_per_pixel << " texels a pixel down on " << (axis ? "v" : "u")
                        << ", row " << y << ", " << c.given << " levels, minify " << minify;
                }
            }
    device_release(&d);
}

// With the base alone given, the level of detail stops there: each mipmapped filter draws as its
// filter within a level does on the base (repeated, where the two rules are one).
TEST(MipmapDrawing, ABaseAloneDrawsAsTheFilterWithinALevel) {
    const Chain chain(64, 32, 9);
    for (int minify : mipmapped) {
        const bool bilinear =
            minify == FILTER_BILINEAR_MIPMAP_NEAREST || minify == FILTER_BILINEAR_MIPMAP_LINEAR;
        const Pictures plain =
            draw_floor(far_floor, chain, WRAP_REPEAT, FILTER_NEAREST,
                       bilinear ? FILTER_BILINEAR : FILTER_NEAREST, Bind::filter_then_texture);
        EXPECT_EQ(test_support::pictures_difference(draw_floor(far_floor, chain, WRAP_REPEAT,
                                                               FILTER_NEAREST, minify,
                                                               Bind::caller_levels, 1),
                                                    plain),
                  "")
            << "minify " << minify;
    }
}

// Far off, every mipmapped filter reads the levels below the base, so it draws other bits than
// bilinear filtering of the base; where every pixel is magnified, the minification filter is
// never asked and all draw alike.
TEST(MipmapDrawing, LevelsAreReadWhereMinifiedOnly) {
    const Chain chain(64, 32, 10);
    const size_t pixels = static_cast<size_t>(far_floor.width) * far_floor.height;
    // The near floor fills the view and is magnified: the magnification filter shows.
    EXPECT_GT(words_apart(draw_floor(near_floor, chain, WRAP_REPEAT, FILTER_NEAREST,
                                     FILTER_BILINEAR, Bind::filter_then_texture),
                          draw_floor(near_floor, chain, WRAP_REPEAT, FILTER_BILINEAR,
                                     FILTER_BILINEAR, Bind::filter_then_texture)),
              pixels);
    for (int magnify : {FILTER_NEAREST, FILTER_BILINEAR}) {
        const Pictures far_plain = draw_floor(far_floor, chain, WRAP_REPEAT, magnify,
                                              FILTER_BILINEAR, Bind::filter_then_texture);
        const Pictures near_plain = draw_floor(near_floor, chain, WRAP_REPEAT, magnify,
                                               FILTER_BILINEAR, Bind::filter_then_texture);
        for (int minify : mipmapped) {
            SCOPED_TRACE("magnify " + std::to_string(magnify) + ", minify " +
                         std::to_string(minify));
            EXPECT_GT(words_apart(draw_floor(far_floor, chain, WRAP_REPEAT, magnify, minify,
                                             Bind::filter_then_texture),
                                  far_plain),
                      pixels / 20);
            EXPECT_EQ(test_support::pictures_difference(draw_floor(near_floor, chain, WRAP_REPEAT,
                                                                   magnify, minify,
                                                                   Bind::filter_then_texture),
                                                        near_plain),
                      "");
        }
    }
}

} // namespace
