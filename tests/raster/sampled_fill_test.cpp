// Textured spheres under every sampler (each wrap pair, both magnification filters, all six
// minification filters, with and without MODE_MODULATE), magnified, minified, cut at the near
// plane and over levels the caller gives: every fill path on every thread count draws the bits
// the reference walk draws on one thread.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"
#include "raster/mesh.h"
#include "raster/mipmap.h"
#include "scene/scene.h"
#include "support/meshes.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/pictures.h"
#include "tests/support/threads.h"

using namespace orrelin;
using test_support::GuardedFrame;
using test_support::Pictures;

namespace {

// One sampler setting. The four ints hold the WRAP_ and FILTER_ constants themselves, which
// choice_name uses as array indices.
struct Choice {
    int wrap_u, wrap_v, magnify, minify;
    bool modulate;
};

// Builds the trace label. Nothing checks the indices, so both tables must stay in the numeric
// order of the constants and grow with them.
std::string choice_name(const Choice &c) {
    const char *wraps[] = {"clamp", "repeat", "mirror"};
    const char *filters[] = {"nearest",         "bilinear",        "nearest-mip-nearest",
                             "bilinear-mip-nearest", "nearest-mip-linear", "trilinear"};
    return std::string(wraps[c.wrap_u]) + "/" + wraps[c.wrap_v] + ", magnify " +
           filters[c.magnify] + ", minify " + filters[c.minify] +
           (c.modulate ? ", modulated" : "");
}

// Every filter pair under five wrap pairs, each plain and modulated.
std::vector<Choice> choices() {
    const int wraps[][2] = {{WRAP_CLAMP, WRAP_CLAMP},
                            {WRAP_REPEAT, WRAP_REPEAT},
                            {WRAP_MIRROR, WRAP_MIRROR},
                            {WRAP_REPEAT, WRAP_CLAMP},
                            {WRAP_CLAMP, WRAP_MIRROR}};
    // Five wrap pairs by two magnifications by six minifications by plain or modulated makes 120
    // choices, and the test draws each of them for every scene.
    std::vector<Choice> out;
    for (const auto &w : wraps)
        for (int magnify : {FILTER_NEAREST, FILTER_BILINEAR})
            for (int minify = FILTER_NEAREST; minify <= FILTER_BILINEAR_MIPMAP_LINEAR; minify++)
                for (bool modulate : {false, true})
                    out.push_back({w[0], w[1], magnify, minify, modulate});
    return out;
}

// A sphere of rings x segments cells seen from distance on a width x height device, over a
// tex_w x tex_h texture whose texels differ in every byte, its coordinates stretched past 0 and 1
// so that the wraps show; given_levels > 0 binds that many levels made beforehand.
struct Scene {
    const char *name;
    int width, height, tex_w, tex_h;
    int rings, segments;
    float distance;
    int clipping, culling;
    int given_levels;
};

// The names also become test names, so they must stay distinct after spaces and commas turn into
// underscores.
const Scene scenes[] = {
    {"magnified", 120, 90, 11, 7, 8, 12, 2.6f, CLIP_REJECT, CULL_NONE, 0},
    {"minified", 64, 48, 300, 190, 12, 18, 6.0f, CLIP_REJECT, CULL_BACK, 0},
    {"minified, long spans", 128, 96, 400, 300, 6, 10, 5.0f, CLIP_REJECT, CULL_NONE, 0},
    {"cut at the near plane", 96, 72, 64, 48, 10, 14, 1.7f, CLIP_CUT, CULL_NONE, 0},
    {"levels given", 96, 72, 256, 128, 6, 10, 5.0f, CLIP_REJECT, CULL_FRONT, 3},
};

support::Mesh scene_mesh(const Scene &s) {
    support::Mesh m = support::sphere_mesh(s.rings, s.segments, 1.5f);
    // A u of 0 becomes -1 and a u of 1 becomes 2; v runs from -0.7 to 1.8 in the same way.
    for (Vertex &v : m.vertices) v.uv = {v.uv.u * 3.0f - 1.0f, v.uv.v * 2.5f - 0.7f};
    return m;
}

// Draws one scene on a fresh device, so no sampler or path inherits state from the one before.
// Returns four pictures: the mesh call and the triangle by triangle call, in each of two modes.
Pictures draw(const Scene &s, const Choice &c, int path, int threads) {
    GuardedFrame f(s.width, s.height, {.fill = path, .prefill = test_support::Prefill::numbered});
    Device *d = &f.device;
    if (threads > 1) test_support::split_everything(d, threads);
    std::vector<uint32_t> texels(static_cast<size_t>(s.tex_w) * s.tex_h);
    // The factor is odd, so modulo 2^32 no two indices give the same word, and a fetch of the
    // wrong texel shows up as a different colour.
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint32_t>(i * 2654435761u);
    EXPECT_TRUE(device_set_wrap(d, c.wrap_u, c.wrap_v));
    EXPECT_TRUE(device_set_filter(d, c.magnify, c.minify));
    // Owns the reduced levels. It sits outside the branch because the levels hold pointers into it
    // that must stay valid until the last draw.
    std::vector<std::vector<uint32_t>> chain;
    if (s.given_levels > 0) {
        std::vector<TextureLevel> levels = {{texels.data(), 4 * s.tex_w, s.tex_w, s.tex_h}};
        chain.reserve(s.given_levels);
        for (int k = 1; k < s.given_levels; k++) {
            // This reference points into levels, so it must not be used after the push_back below,
            // which may move the elements.
            const TextureLevel &above = levels.back();
            // Each side halves, rounding down, and stops at 1: 256 x 128 gives 128 x 64, then 64 x
            // 32.
            const int w = above.width > 1 ? above.width / 2 : 1;
            const int h = above.height > 1 ? above.height / 2 : 1;
            chain.emplace_back(static_cast<size_t>(w) * h);
            mipmap_reduce(above.bits, above.pitch, above.width, above.height, chain.back().data());
            levels.push_back({chain.back().data(), 4 * w, w, h});
        }
        EXPECT_TRUE(device_set_texture_levels(d, levels.data(), s.given_levels));
    } else {
        // The pitch is in bytes, four to a texel, so a row of 300 texels is 1200 bytes.
        EXPECT_TRUE(device_set_texture(d, texels.data(), 4 * s.tex_w, s.tex_w, s.tex_h));
    }
    EXPECT_TRUE(device_set_clipping(d, s.clipping));
    EXPECT_TRUE(device_set_culling(d, s.culling));
    scene_place_camera(d, s.distance, 0.3f, 0.4f);
    const support::Mesh mesh = scene_mesh(s);
    // Every other modulated sampler modulates in linear light.
    const int modulate =
        c.modulate ? MODE_MODULATE | ((c.magnify + c.minify) % 2 == 0 ? MODE_LINEAR : 0) : 0;
    Pictures out;
    // int{} gives both list elements the one type that a braced list in a range for needs.
    for (int mode : {int{MODE_TEXTURE}, MODE_TEXTURE | MODE_COLOR | MODE_WIREFRAME}) {
        d->mode = mode | modulate;
        device_clear(d, 1);
        EXPECT_EQ(device_draw_mesh(d, mesh.vertices.data(), mesh.vertex_count(),
                                   mesh.indices.data(), mesh.triangle_count()),
                  MESH_OK);
        out.take(f, "mesh, mode " + std::to_string(d->mode));
        // Without this second clear the single triangles would land on the mesh's picture and
        // depths, and could hide pixels they fail to draw.
        device_clear(d, 1);
        support::draw_one_by_one(d, mesh);
        out.take(f, "one by one, mode " + std::to_string(d->mode));
    }
    return out;
}

class SampledFill : public ::testing::TestWithParam<Scene> {};

TEST_P(SampledFill, EveryPathAndThreadCountDrawsTheReferenceBits) {
    const Scene &s = GetParam();
    for (const Choice &c : choices()) {
        SCOPED_TRACE(choice_name(c));
        const Pictures expected = draw(s, c, FILL_REFERENCE, 1);
        for (int path : test_support::available_fill_paths())
            for (int threads : {1, 2, 3, 8}) {
                // That pair would only compare the reference with itself; the reference path on 2,
                // 3 and 8 threads is still checked.
                if (path == FILL_REFERENCE && threads == 1) continue;
                // An empty string means no difference. ASSERT ends this scene's test at the first
                // mismatch, while the other scenes still run.
                ASSERT_EQ(test_support::pictures_difference(draw(s, c, path, threads), expected),
                          "")
                    << fill_path_name(path) << ", " << threads << " threads";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SampledFill, ::testing::ValuesIn(scenes),
                         [](const ::testing::TestParamInfo<Scene> &info) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "minified, long spans" becomes "minified__long_spans". A scene name
                             // with other punctuation, such as a hyphen, would need its own
                             // replacement.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ' || ch == ',') ch = '_';
                             return name;
                         });

} // namespace
