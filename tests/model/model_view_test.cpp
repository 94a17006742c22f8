// Textures reduced by the integer filter, the lighting's stated order, the framing camera, and
// frames drawn alike on every thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/model_texture.h"
#include "model/model_view.h"
#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using orrelin::Model;
using test_support::bits_of;

TEST(ModelTexture, ReducesByTheSmallestWholeFactor) {
    struct Case {
        int w, h, out_w, out_h;
    };
    for (const Case &c :
         {Case{8192, 8, 8192, 8}, Case{8193, 3, 4097, 2}, Case{16384, 100, 8192, 50},
          Case{3, 24576, 1, 8192}, Case{16385, 2, 5462, 1}, Case{1, 32769, 1, 6554}}) {
        std::vector<uint32_t> texels(static_cast<size_t>(c.w) * c.h, 0x102030);
        orrelin::ModelTexture out;
        orrelin::model_texture_reduce(texels.data(), c.w, c.h, &out);
        EXPECT_EQ(out.width, c.out_w) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.out_h) << c.w << "x" << c.h;
        EXPECT_EQ(out.texels.size(), static_cast<size_t>(c.out_w) * c.out_h);
        for (uint32_t t : out.texels) ASSERT_EQ(t, 0x102030u); // a flat texture stays flat
    }
}

TEST(ModelTexture, AveragesEachBlockRoundingHalvesUp) {
    // 8194 x 2 by a factor of 2: blocks of 2 x 2, the last column's block of 2 x 2 too.
    const int w = 8194, h = 2;
    std::vector<uint32_t> texels(w * h, 0);
    texels[0] = 0xFF0001; // block (0, 0): red 255, blue 1 over four texels
    texels[1] = 0x000001;
    texels[w] = 0x000000;
    texels[w + 1] = 0x000000;
    texels[2] = 0x030000; // block (1, 0): red 3 + 2 over four: 1.25 -> 1
    texels[3 + w] = 0x020000;
    orrelin::ModelTexture out;
    orrelin::model_texture_reduce(texels.data(), w, h, &out);
    ASSERT_EQ(out.width, 4097);
    ASSERT_EQ(out.height, 1);
    EXPECT_EQ(out.texels[0], 0x400001u); // (255 + 2) / 4 = 64, (2 + 2) / 4 = 1
    EXPECT_EQ(out.texels[1], 0x010000u);
}

TEST(ModelTexture, RefusesWhatItCannotDecode) {
    orrelin::ModelTexture out;
    std::string error;
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    EXPECT_FALSE(orrelin::model_texture_decode(gif, sizeof gif, &out, &error));
    EXPECT_EQ(error, "not a PNG or JPEG image");
    // A Huffman table declaring 17 codes of every length, 272 in all, past the 256 it may hold.
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 19, 0x00};
    for (int i = 0; i < 16; i++) jpeg.push_back(17);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    EXPECT_FALSE(orrelin::model_texture_decode(jpeg.data(), jpeg.size(), &out, &error));
    EXPECT_EQ(error, "a damaged JPEG image");
    // A scan that uses a table no segment defined.
    const std::vector<unsigned char> undefined = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0x01,
                                                  0x01, 0x11, 0x00, 0x3F, 0x00, 0xFF, 0xD9};
    EXPECT_FALSE(orrelin::model_texture_decode(undefined.data(), undefined.size(), &out, &error));
    EXPECT_EQ(error, "a damaged JPEG image");
    const unsigned char cut_png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    EXPECT_FALSE(orrelin::model_texture_decode(cut_png, sizeof cut_png, &out, &error));
    EXPECT_EQ(error, "a damaged PNG image");
}

// A one-triangle model with the given unit normal on every corner.
Model flat_model(float nx, float ny, float nz) {
    Model m;
    Vertex v{};
    v.pos = {0, 0, 0, 1};
    v.color = {0.8f, 0.4f, 1.0f};
    v.rhw = 1;
    m.vertices = {v, v, v};
    m.vertices[1].pos.x = 1;
    m.vertices[2].pos.y = 1;
    m.normals.assign(3, Vec4{nx, ny, nz, 0});
    m.indices = {0, 1, 2};
    m.parts = {{-1, 0, 3, 0, 1}};
    return m;
}

TEST(ModelLight, AmbientPlusTheLightAlongTheLineOfSight) {
    Mat4 turn; // the front view: only the z flip
    mat4_scaling(&turn, 1, 1, -1);
    struct Case {
        float nx, ny, nz, light;
    };
    const float along = 0.25f + 0.75f * (0.6f * 0.0f + 0.8f * 1.0f); // as the stated order has it
    for (const Case &c : {Case{0, 0, 1, 1.0f}, Case{0, 0, -1, 1.0f}, Case{1, 0, 0, 0.25f},
                          Case{0, 0.6f, 0.8f, along}, Case{0, 0, 0, 0.25f}}) {
        const Model m = flat_model(c.nx, c.ny, c.nz);
        std::vector<Vertex> lit(3);
        orrelin::model_light(&m, &turn, lit.data());
        EXPECT_EQ(bits_of(lit[0].color.r), bits_of(0.8f * c.light)) << c.nx << c.ny << c.nz;
        EXPECT_EQ(bits_of(lit[0].color.g), bits_of(0.4f * c.light));
        EXPECT_EQ(bits_of(lit[0].color.b), bits_of(1.0f * c.light));
        EXPECT_EQ(lit[1].pos.x, 1.0f); // positions as they are
    }
}

// The framing camera puts the sphere's centre at the frame's centre and its outline, the tangents
// from the eye, at the distance along the narrower axis that a 5% margin of distance leaves:
// tan(asin(sin(a) / 1.05)) / tan(a) of the half frame, a the narrower half field of view, through
// every lens.
TEST(ModelCamera, FramesTheBoundingSphere) {
    struct Lens {
        int w, h;
        float fov;
    };
    for (const Lens &lens :
         {Lens{960, 720, orrelin::MODEL_VIEW_FOV}, Lens{300, 600, orrelin::MODEL_VIEW_FOV},
          Lens{960, 720, 90 * orrelin::MODEL_DEGREE}, Lens{300, 600, 90 * orrelin::MODEL_DEGREE},
          Lens{200, 100, 12 * orrelin::MODEL_DEGREE},
          Lens{200, 100, 150 * orrelin::MODEL_DEGREE}}) {
        const int w = lens.w, h = lens.h;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(lens.fov));
        Model m = flat_model(0, 0, 1);
        m.centre = {10, 20, 30, 1};
        m.radius = 7;
        Device device;
        device_init(&device, w, h, nullptr);
        Mat4 turn;
        orrelin::ModelView view;
        view.fov = lens.fov;
        orrelin::model_place(&device, &m, &view, &turn);
        auto project = [&](Vec4 p) {
            Vec4 clip, screen;
            transform_apply(&device.transform, &clip, &p);
            transform_to_screen(&device.transform, &screen, &clip);
            return screen;
        };
        const Vec4 centre = project(m.centre);
        EXPECT_NEAR(centre.x, w / 2.0f, 1e-3f);
        EXPECT_NEAR(centre.y, h / 2.0f, 1e-3f);
        double reach_x = 0, reach_y = 0;
        for (int i = 0; i < 200; i++)
            for (int j = 0; j <= 100; j++) {
                const double phi = 2 * M_PI * i / 200, theta = M_PI * j / 100;
                const Vec4 p =
                    project({10 + 7 * static_cast<float>(std::sin(theta) * std::cos(phi)),
                             20 + 7 * static_cast<float>(std::cos(theta)),
                             30 + 7 * static_cast<float>(std::sin(theta) * std::sin(phi)), 1});
                reach_x = std::max(reach_x, std::abs(p.x - w / 2.0));
                reach_y = std::max(reach_y, std::abs(p.y - h / 2.0));
            }
        const double v = std::tan(lens.fov / 2.0); // the narrower half-angle's tangent
        const double t = std::min(v, v * w / h);
        const double a = std::atan(t);
        const double expected = std::tan(std::asin(std::sin(a) / 1.05)) / t;
        const double narrow = w < h ? reach_x / (w / 2.0) : reach_y / (h / 2.0);
        EXPECT_NEAR(narrow, expected, 0.005);
        EXPECT_LT(reach_x, w / 2.0);
        EXPECT_LT(reach_y, h / 2.0);
        device_release(&device);
    }
}

// Every drawing thread count draws the same bits of a model.
TEST(ModelFrame, DrawsTheSameBitsOnEveryThreadCount) {
    Model m;
    std::string error;
    ASSERT_TRUE(orrelin::model_load(&m, ORRELIN_SOURCE_DIR "/tests/models/torus.glb", &error))
        << error;
    std::vector<uint32_t> first;
    for (int threads : {1, 2, 5}) {
        Device device;
        device_init(&device, 200, 150, nullptr);
        device_set_threads(&device, threads);
        device_set_clipping(&device, CLIP_CUT);
        orrelin::ModelFrame frame;
        orrelin::model_frame_init(&frame, &m);
        const orrelin::ModelView view = {0.4f, 0.3f, 2.0f};
        EXPECT_EQ(orrelin::model_render_frame(&device, &frame, MODE_COLOR | MODE_WIREFRAME, &view),
                  0);
        std::vector<uint32_t> pixels(device.frame_rows[0], device.frame_rows[0] + 200 * 150);
        if (first.empty())
            first = pixels;
        else
            EXPECT_TRUE(pixels == first) << threads << " threads";
        device_release(&device);
    }
}

} // namespace
