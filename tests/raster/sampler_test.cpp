#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"
#include "raster/mesh.h"
#include "raster/triangle.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/pictures.h"
#include "tests/support/threads.h"

using namespace orrelin;
using test_support::GuardedFrame;
using test_support::Pictures;

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

class Sampler : public ::testing::Test {
  protected:
    void SetUp() override { device_init(&device, 4, 4, nullptr); }
    void TearDown() override { device_release(&device); }
    // Binds a w x h texture whose texel (x, y) is value(x, y).
    template <typename Value> void bind(int w, int h, Value value) {
        texels.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) texels[static_cast<size_t>(y) * w + x] = value(x, y);
        ASSERT_TRUE(device_set_texture(&device, texels.data(), 4 * w, w, h));
    }
    Device device;
    std::vector<uint32_t> texels;
};

TEST_F(Sampler, TheDefaultsAreClampedAndNearest) {
    EXPECT_EQ(device.wrap_u, WRAP_CLAMP);
    EXPECT_EQ(device.wrap_v, WRAP_CLAMP);
    EXPECT_EQ(device.magnify, FILTER_NEAREST);
    EXPECT_EQ(device.minify, FILTER_NEAREST);
}

// Every known pair is taken; a pair with any unknown value is refused and both stay as they were.
TEST_F(Sampler, SettersTakeKnownValuesAndRefuseTheRest) {
    const int bad[] = {-1, 3, 100, INT32_MIN, INT32_MAX};
    for (int u : {WRAP_CLAMP, WRAP_REPEAT, WRAP_MIRROR})
        for (int v : {WRAP_CLAMP, WRAP_REPEAT, WRAP_MIRROR}) {
            ASSERT_TRUE(device_set_wrap(&device, u, v));
            for (int b : bad) {
                EXPECT_FALSE(device_set_wrap(&device, b, v));
                EXPECT_FALSE(device_set_wrap(&device, u, b));
                EXPECT_EQ(device.wrap_u, u);
                EXPECT_EQ(device.wrap_v, v);
            }
        }
    // Magnification takes the two plain filters, minification the mipmapped ones too.
    const int minify_filters[] = {FILTER_NEAREST,
                                  FILTER_BILINEAR,
                                  FILTER_NEAREST_MIPMAP_NEAREST,
                                  FILTER_BILINEAR_MIPMAP_NEAREST,
                                  FILTER_NEAREST_MIPMAP_LINEAR,
                                  FILTER_BILINEAR_MIPMAP_LINEAR};
    const int bad_filters[] = {-1, 6, 100, INT32_MIN, INT32_MAX};
    for (int mag : {FILTER_NEAREST, FILTER_BILINEAR})
        for (int min : minify_filters) {
            ASSERT_TRUE(device_set_filter(&device, mag, min));
            for (int b : bad_filters) {
                EXPECT_FALSE(device_set_filter(&device, b, min));
                EXPECT_FALSE(device_set_filter(&device, mag, b));
                EXPECT_EQ(device.magnify, mag);
                EXPECT_EQ(device.minify, min);
            }
            for (int b : {2, 3, 4, 5}) EXPECT_FALSE(device_set_filter(&device, b, min));
        }
}

// The nearest texel on one axis under each wrap, on textures of 1, 4 and 5 texels (the other
// axis one texel): texel i covers [i, i + 1) of u * size; a clamped axis keeps the default's rule.
TEST_F(Sampler, NearestTexelUnderEachWrap) {
    const struct {
        int wrap, size;
        float u;
        int index;
    } cases[] = {
        {WRAP_REPEAT, 4, 0, 0},      {WRAP_REPEAT, 4, 0.2499f, 0}, {WRAP_REPEAT, 4, 0.25f, 1},
        {WRAP_REPEAT, 4, 0.999f, 3}, {WRAP_REPEAT, 4, 1, 0},       {WRAP_REPEAT, 4, 1.25f, 1},
        {WRAP_REPEAT, 4, -0.25f, 3}, {WRAP_REPEAT, 4, -1e-9f, 3},  {WRAP_REPEAT, 4, -3.9f, 0},
        {WRAP_REPEAT, 4, nan, 0},    {WRAP_REPEAT, 4, inf, 0},     {WRAP_REPEAT, 4, -inf, 0},
        {WRAP_REPEAT, 4, 1e30f, 0},  {WRAP_REPEAT, 4, -1e30f, 0},  {WRAP_REPEAT, 5, 0.5f, 2},
        {WRAP_REPEAT, 5, 2.9f, 4},   {WRAP_REPEAT, 5, -0.1f, 4},   {WRAP_REPEAT, 1, 7.3f, 0},
        {WRAP_MIRROR, 4, 0, 0},      {WRAP_MIRROR, 4, 0.9f, 3},    {WRAP_MIRROR, 4, 1, 3},
        {WRAP_MIRROR, 4, 1.1f, 3},   {WRAP_MIRROR, 4, 1.3f, 2},    {WRAP_MIRROR, 4, 1.9f, 0},
        {WRAP_MIRROR, 4, 2.1f, 0},   {WRAP_MIRROR, 4, -0.1f, 0},   {WRAP_MIRROR, 4, -0.3f, 1},
        {WRAP_MIRROR, 4, -1.1f, 3},  {WRAP_MIRROR, 4, nan, 0},     {WRAP_MIRROR, 4, inf, 0},
        {WRAP_MIRROR, 4, -inf, 0},   {WRAP_MIRROR, 4, 1e30f, 0},   {WRAP_MIRROR, 5, 1.5f, 2},
        {WRAP_MIRROR, 1, -7.3f, 0},  {WRAP_CLAMP, 4, 0.5f, 2},     {WRAP_CLAMP, 4, 0.4f, 1},
        {WRAP_CLAMP, 4, -3, 0},      {WRAP_CLAMP, 4, 1e30f, 3},    {WRAP_CLAMP, 4, nan, 0},
        {WRAP_CLAMP, 5, 0.4f, 2},
    };
    for (const auto &c : cases) {
        bind(c.size, 1, [](int x, int) { return static_cast<uint32_t>(x); });
        // The other axis repeats, so no sampler here is the default.
        ASSERT_TRUE(device_set_wrap(&device, c.wrap, WRAP_REPEAT));
        EXPECT_EQ(device_sample(&device, c.u, 0.5f), static_cast<uint32_t>(c.index))
            << "wrap " << c.wrap << ", size " << c.size << ", u " << c.u;
        bind(1, c.size, [](int, int y) { return static_cast<uint32_t>(y); });
        ASSERT_TRUE(device_set_wrap(&device, WRAP_REPEAT, c.wrap));
        EXPECT_EQ(device_sample(&device, 0.5f, c.u), static_cast<uint32_t>(c.index))
            << "down: wrap " << c.wrap << ", size " << c.size << ", v " << c.u;
    }
}

// Bilinear samples of four texels 0, 100, 200, 40 across (one row), each worked by hand from
// p = c * 4 + 0.5, texels trunc(p) - 1 and trunc(p), the second weighted trunc(frac(p) * 256) /
// 256, the blend rounded half up.
TEST_F(Sampler, BilinearOnOneAxisUnderEachWrap) {
    const struct {
        int wrap;
        float u;
        uint32_t value;
    } cases[] = {
        // A texel's centre gives it alone, under every wrap.
        {WRAP_CLAMP, 0.125f, 0},
        {WRAP_REPEAT, 0.375f, 100},
        {WRAP_MIRROR, 0.625f, 200},
        // Half way between two centres: (0 * 128 + 100 * 128) / 256.
        {WRAP_CLAMP, 0.25f, 50},
        {WRAP_REPEAT, 0.25f, 50},
        // p = 1.70000005: 0 and 100, weight 179: (100 * 179 * 256 + 32768) >> 16 = 70.
        {WRAP_CLAMP, 0.3f, 70},
        // The edges: the edge texel alone (clamp, mirror) or half of the other edge (repeat).
        {WRAP_CLAMP, 0, 0},
        {WRAP_MIRROR, 0, 0},
        {WRAP_REPEAT, 0, 20},
        {WRAP_CLAMP, 1, 40},
        {WRAP_MIRROR, 1, 40},
        {WRAP_REPEAT, 1, 20},
        {WRAP_REPEAT, 2, 20},
        {WRAP_REPEAT, -1, 20},
        {WRAP_CLAMP, -0.3f, 0},
        {WRAP_CLAMP, 1.3f, 40},
        {WRAP_MIRROR, 1.875f, 0},
        {WRAP_MIRROR, -0.375f, 100},
        // Not finite or huge: clamp takes the edge the value leans to (NaN the first), repeat and
        // mirror the coordinate 0.
        {WRAP_CLAMP, nan, 0},
        {WRAP_CLAMP, inf, 40},
        {WRAP_CLAMP, -inf, 0},
        {WRAP_CLAMP, 1e30f, 40},
        {WRAP_REPEAT, nan, 20},
        {WRAP_REPEAT, inf, 20},
        {WRAP_REPEAT, -1e30f, 20},
        {WRAP_MIRROR, nan, 0},
        {WRAP_MIRROR, -inf, 0},
        {WRAP_MIRROR, 1e30f, 0},
    };
    const uint32_t row[] = {0, 100, 200, 40};
    bind(4, 1, [&](int x, int) { return row[x]; });
    ASSERT_TRUE(device_set_filter(&device, FILTER_BILINEAR, FILTER_NEAREST));
    for (const auto &c : cases) {
        ASSERT_TRUE(device_set_wrap(&device, c.wrap, WRAP_CLAMP));
        EXPECT_EQ(device_sample(&device, c.u, 0.5f), c.value) << "wrap " << c.wrap << ", u " << c.u;
        ASSERT_TRUE(device_set_wrap(&device, c.wrap, WRAP_REPEAT));
        EXPECT_EQ(device_sample(&device, c.u, nan), c.value) << "v repeats, u " << c.u;
    }
}

// The four bytes of a texel blend apart; a 1 x 1 texture is its texel everywhere.
TEST_F(Sampler, BilinearBlendsEachByteAndStaysInside) {
    const uint32_t corners[] = {0xFF00FF00u, 0x00FF00FFu, 0x00FF00FFu, 0xFF00FF00u};
    bind(2, 2, [&](int x, int y) { return corners[2 * y + x]; });
    ASSERT_TRUE(device_set_filter(&device, FILTER_BILINEAR, FILTER_BILINEAR));
    EXPECT_EQ(device_sample(&device, 0.5f, 0.5f), 0x80808080u);
    EXPECT_EQ(device_sample(&device, 0.25f, 0.25f), 0xFF00FF00u);
    EXPECT_EQ(device_sample(&device, 0.75f, 0.25f), 0x00FF00FFu);
    // Half way across the top row only.
    EXPECT_EQ(device_sample(&device, 0.5f, 0.25f), 0x80808080u);

    bind(1, 1, [](int, int) { return 0x12345678u; });
    const float coords[] = {nan, -inf, inf, -1e30f, 1e30f, -1, 0, 0.5f, 1, 2.7f};
    for (int wrap : {WRAP_CLAMP, WRAP_REPEAT, WRAP_MIRROR}) {
        ASSERT_TRUE(device_set_wrap(&device, wrap, wrap));
        for (float u : coords)
            for (float v : coords)
                EXPECT_EQ(device_sample(&device, u, v), 0x12345678u) << u << ", " << v;
    }
}

// --- Every path draws the same bits under every sampler ---

struct SamplerChoice {
    int wrap_u, wrap_v, magnify, minify;
    bool modulate = false; // texels times the vertex colour where textured
};

std::string choice_name(const SamplerChoice &c) {
    const char *wraps[] = {"clamp", "repeat", "mirror"};
    const char *filters[] = {"nearest",
                             "bilinear",
                             "nearest mipmap nearest",
                             "bilinear mipmap nearest",
                             "nearest mipmap linear",
                             "bilinear mipmap linear"};
    return std::string(wraps[c.wrap_u]) + "/" + wraps[c.wrap_v] + ", magnify " +
           filters[c.magnify] + ", minify " + filters[c.minify] + (c.modulate ? ", modulated" : "");
}

// A quad tilted away from the eye, its coordinates running from below 0 to past 1, drawn as two
// triangles and again as a mesh, over a texture whose texels differ in every byte: magnified on
// a large device with a small texture, minified on a small one with a large texture (of six
// mipmap levels).
struct QuadScene {
    int width, height, tex_w, tex_h;
};

Pictures draw_quad(const QuadScene &scene, const SamplerChoice &choice, int path, int threads) {
    GuardedFrame f(scene.width, scene.height,
                   {.fill = path, .prefill = test_support::Prefill::numbered});
    Device *d = &f.device;
    if (threads > 1) test_support::split_everything(d, threads);
    std::vector<uint32_t> texels(static_cast<size_t>(scene.tex_w) * scene.tex_h);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint32_t>(i * 2654435761u);
    EXPECT_TRUE(device_set_texture(d, texels.data(), 4 * scene.tex_w, scene.tex_w, scene.tex_h));
    EXPECT_TRUE(device_set_wrap(d, choice.wrap_u, choice.wrap_v));
    EXPECT_TRUE(device_set_filter(d, choice.magnify, choice.minify));
    Vertex quad[4] = {};
    const float corners[4][5] = {{-1.6f, -1.2f, 2.0f, -1.3f, -0.7f},
                                 {1.5f, -1.1f, 2.2f, 2.2f, -0.6f},
                                 {1.2f, 1.4f, 9.0f, 2.1f, 2.6f},
                                 {-1.1f, 1.3f, 8.0f, -1.2f, 2.4f}};
    for (int i = 0; i < 4; i++) {
        quad[i].pos = {corners[i][0], corners[i][1], corners[i][2], 1};
        quad[i].uv = {corners[i][3], corners[i][4]};
        quad[i].color = {0.2f, 0.5f, 0.9f};
    }
    const int indices[] = {0, 1, 2, 2, 3, 0};
    Pictures out;
    const int modes[] = {MODE_TEXTURE, MODE_TEXTURE | MODE_COLOR | MODE_WIREFRAME};
    for (int mode : modes) {
        d->mode = mode | (choice.modulate ? MODE_MODULATE : 0);
        device_clear(d, 1);
        device_draw_triangle(d, &quad[0], &quad[1], &quad[2]);
        device_draw_triangle(d, &quad[2], &quad[3], &quad[0]);
        out.take(f, "triangles, mode " + std::to_string(mode));
        device_clear(d, 1);
        EXPECT_EQ(device_draw_mesh(d, quad, 4, indices, 2), MESH_OK);
        out.take(f, "mesh, mode " + std::to_string(mode));
    }
    return out;
}

std::vector<SamplerChoice> sampler_choices() {
    const int wraps[][2] = {{WRAP_CLAMP, WRAP_CLAMP},   {WRAP_REPEAT, WRAP_REPEAT},
                            {WRAP_MIRROR, WRAP_MIRROR}, {WRAP_REPEAT, WRAP_CLAMP},
                            {WRAP_MIRROR, WRAP_REPEAT}, {WRAP_CLAMP, WRAP_MIRROR}};
    const int minify[] = {FILTER_NEAREST,
                          FILTER_BILINEAR,
                          FILTER_NEAREST_MIPMAP_NEAREST,
                          FILTER_BILINEAR_MIPMAP_NEAREST,
                          FILTER_NEAREST_MIPMAP_LINEAR,
                          FILTER_BILINEAR_MIPMAP_LINEAR};
    std::vector<SamplerChoice> out;
    for (const auto &w : wraps)
        for (int mag : {FILTER_NEAREST, FILTER_BILINEAR})
            for (int min : minify) out.push_back({w[0], w[1], mag, min});
    // Modulation under the default sampler (which it alone takes off the batched kernels) and
    // under trilinear filtering.
    out.push_back({WRAP_CLAMP, WRAP_CLAMP, FILTER_NEAREST, FILTER_NEAREST, true});
    out.push_back({WRAP_REPEAT, WRAP_MIRROR, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR, true});
    return out;
}

const QuadScene magnified{96, 72, 3, 2}, minified{24, 18, 37, 29};

TEST(SamplerFill, EveryPathAndThreadCountDrawsTheReferenceBits) {
    for (const QuadScene &scene : {magnified, minified})
        for (const SamplerChoice &choice : sampler_choices()) {
            SCOPED_TRACE(choice_name(choice) +
                         (&scene == &magnified ? ", magnified" : ", minified"));
            const Pictures expected = draw_quad(scene, choice, FILL_REFERENCE, 1);
            for (int path : test_support::available_fill_paths())
                for (int threads : {1, 2, 3, 8}) {
                    EXPECT_EQ(test_support::pictures_difference(
                                  draw_quad(scene, choice, path, threads), expected),
                              "")
                        << fill_path_name(path) << ", " << threads << " threads";
                }
        }
}

// The words two drawings of the same scene differ in.
size_t words_apart(const Pictures &a, const Pictures &b) {
    size_t n = 0;
    for (size_t p = 0; p < a.words.size() && p < b.words.size(); p++)
        for (size_t i = 0; i < a.words[p].size() && i < b.words[p].size(); i++)
            n += a.words[p][i] != b.words[p][i];
    return n;
}

// Each choice shows where it applies: repeat, mirror and bilinear magnified, bilinear minified.
// The other filter changes next to nothing: only pixels whose span is so short that its step
// across, and so its footprint, is far off (at a triangle's tip).
TEST(SamplerFill, EachChoiceChangesWhatItShould) {
    const auto draw = [](const QuadScene &scene, SamplerChoice choice) {
        return draw_quad(scene, choice, FILL_REFERENCE, 1);
    };
    const SamplerChoice plain{WRAP_CLAMP, WRAP_CLAMP, FILTER_NEAREST, FILTER_NEAREST};
    const Pictures near = draw(magnified, plain), far = draw(minified, plain);
    const size_t near_words = static_cast<size_t>(magnified.width * magnified.height) * 8;
    const size_t far_words = static_cast<size_t>(minified.width * minified.height) * 8;
    EXPECT_GT(words_apart(draw(magnified, {WRAP_REPEAT, WRAP_CLAMP, 0, 0}), near),
              near_words / 100);
    EXPECT_GT(words_apart(draw(magnified, {WRAP_MIRROR, WRAP_MIRROR, 0, 0}), near),
              near_words / 100);
    EXPECT_GT(words_apart(draw(magnified, {WRAP_CLAMP, WRAP_CLAMP, 1, 0}), near), near_words / 100);
    EXPECT_LT(words_apart(draw(magnified, {WRAP_CLAMP, WRAP_CLAMP, 0, 1}), near), near_words / 500);
    EXPECT_GT(words_apart(draw(minified, {WRAP_CLAMP, WRAP_CLAMP, 0, 1}), far), far_words / 100);
    EXPECT_LT(words_apart(draw(minified, {WRAP_CLAMP, WRAP_CLAMP, 1, 0}), far), far_words / 500);
}

} // namespace
