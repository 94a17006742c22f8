// Alpha on every path: spheres whose faces overlap (both sides drawn), fine and coarse, cut at the
// near plane and with lines, in vertex colours and texels whose alpha varies, under the alpha
// test, source-over and added light, with and without MODE_ALPHA, under three samplers, as one
// mesh and triangle by triangle: every fill path on every thread count draws the bits the
// reference walk draws on one thread.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"
#include "raster/mesh.h"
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

struct Blend {
    const char *name;
    int blend, cutoff;
};

const Blend blends[] = {
    {"alpha test", BLEND_REPLACE, 128},
    {"over", BLEND_OVER, 0},
    {"over and alpha test", BLEND_OVER, 60},
    {"add", BLEND_ADD, 0},
};

// The default sampler, bilinear repeated (magnified and minified alike) and trilinear mirrored.
struct Sampler {
    const char *name;
    int wrap, magnify, minify;
};

const Sampler samplers[] = {
    {"plain", WRAP_CLAMP, FILTER_NEAREST, FILTER_NEAREST},
    {"bilinear", WRAP_REPEAT, FILTER_BILINEAR, FILTER_BILINEAR},
    {"trilinear", WRAP_MIRROR, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR},
};

const int modes[] = {
    MODE_COLOR | MODE_ALPHA,
    MODE_COLOR,
    MODE_TEXTURE | MODE_ALPHA,
    MODE_TEXTURE | MODE_COLOR | MODE_MODULATE | MODE_ALPHA,
    MODE_TEXTURE | MODE_COLOR | MODE_MODULATE,
    MODE_TEXTURE | MODE_COLOR | MODE_MODULATE | MODE_ALPHA | MODE_WIREFRAME,
    MODE_TEXTURE | MODE_COLOR | MODE_MODULATE | MODE_LINEAR | MODE_ALPHA,
    MODE_TEXTURE | MODE_COLOR | MODE_MODULATE | MODE_LINEAR,
};

struct Scene {
    const char *name;
    int width, height, tex_w, tex_h;
    int rings, segments;
    float distance;
    int clipping;
};

const Scene scenes[] = {
    // Spans of a few pixels: the short spans, and under a sampler their queue.
    {"fine", 96, 72, 40, 30, 16, 24, 6.0f, CLIP_REJECT},
    // Long spans: the rows' batches.
    {"coarse", 128, 96, 300, 200, 5, 8, 2.8f, CLIP_REJECT},
    {"cut at the near plane", 96, 72, 64, 48, 10, 14, 1.7f, CLIP_CUT},
};

support::Mesh scene_mesh(const Scene &s) {
    support::Mesh m = support::sphere_mesh(s.rings, s.segments, 1.5f);
    for (size_t i = 0; i < m.vertices.size(); i++) {
        Vertex &v = m.vertices[i];
        v.uv = {v.uv.u * 3.0f - 1.0f, v.uv.v * 2.5f - 0.7f};
        v.color.a = static_cast<float>((i * 37) % 11) * 0.1f;
    }
    return m;
}

Pictures draw(const Scene &s, const Blend &b, const Sampler &sampler, int mode, int path,
              int threads) {
    std::vector<uint32_t> texels(static_cast<size_t>(s.tex_w) * s.tex_h);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint32_t>(i * 2654435761u);
    const support::Mesh mesh = scene_mesh(s);
    Pictures out;
    for (bool as_mesh : {true, false}) {
        GuardedFrame f(s.width, s.height,
                       {.fill = path, .prefill = test_support::Prefill::numbered});
        Device *d = &f.device;
        if (threads > 1) test_support::split_everything(d, threads);
        EXPECT_TRUE(device_set_texture(d, texels.data(), 4 * s.tex_w, s.tex_w, s.tex_h));
        EXPECT_TRUE(device_set_wrap(d, sampler.wrap, sampler.wrap));
        EXPECT_TRUE(device_set_filter(d, sampler.magnify, sampler.minify));
        EXPECT_TRUE(device_set_blend(d, b.blend));
        EXPECT_TRUE(device_set_alpha_test(d, b.cutoff));
        EXPECT_TRUE(device_set_clipping(d, s.clipping));
        scene_place_camera(d, s.distance, 0.3f, 0.4f);
        d->mode = mode;
        if (as_mesh)
            EXPECT_EQ(device_draw_mesh(d, mesh.vertices.data(), mesh.vertex_count(),
                                       mesh.indices.data(), mesh.triangle_count()),
                      MESH_OK);
        else
            support::draw_one_by_one(d, mesh);
        out.take(f, as_mesh ? "mesh" : "one by one");
    }
    return out;
}

class AlphaFill : public ::testing::TestWithParam<Scene> {};

TEST_P(AlphaFill, EveryPathAndThreadCountDrawsTheReferenceBits) {
    const Scene &s = GetParam();
    for (const Blend &b : blends)
        for (int mode : modes)
            for (const Sampler &sampler : samplers) {
                // The sampler matters only to texels.
                if (!(mode & MODE_TEXTURE) && &sampler != &samplers[0]) continue;
                SCOPED_TRACE(std::string(b.name) + ", mode " + std::to_string(mode) + ", " +
                             sampler.name);
                const Pictures expected = draw(s, b, sampler, mode, FILL_REFERENCE, 1);
                for (int path : test_support::available_fill_paths())
                    for (int threads : {1, 2, 3, 8}) {
                        if (path == FILL_REFERENCE && threads == 1) continue;
                        ASSERT_EQ(test_support::pictures_difference(
                                      draw(s, b, sampler, mode, path, threads), expected),
                                  "")
                            << fill_path_name(path) << ", " << threads << " threads";
                    }
            }
}

// The blends change the frame: over and added light differ from the frame drawn opaque, and the
// alpha test drops some fragments, so the comparisons above compare blended frames.
TEST_P(AlphaFill, TheBlendsShowInTheFrame) {
    const Scene &s = GetParam();
    const Blend opaque = {"opaque", BLEND_REPLACE, 0};
    const int mode = MODE_TEXTURE | MODE_COLOR | MODE_MODULATE | MODE_ALPHA;
    const Pictures plain = draw(s, opaque, samplers[0], mode, FILL_REFERENCE, 1);
    for (const Blend &b : blends)
        EXPECT_NE(test_support::pictures_difference(
                      draw(s, b, samplers[0], mode, FILL_REFERENCE, 1), plain),
                  "")
            << b.name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, AlphaFill, ::testing::ValuesIn(scenes),
                         [](const ::testing::TestParamInfo<Scene> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ' || ch == ',') ch = '_';
                             return name;
                         });

} // namespace
