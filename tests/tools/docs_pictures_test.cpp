// The pictures of the three draw modes in docs/ show what the renderer draws today: each decodes
// to the pixels of the frame orrelin-frame renders with that mode and its defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_decode.h"
#include "scene/scene_mode.h"
#include "tools/frame.h"

using namespace orrelin;

namespace {

TEST(DocsPictures, ShowTheCurrentFrames) {
    // A picture's file name is its mode's name, so a mode added to scene_modes needs a picture in
    // docs/ or this test fails.
    for (int mode : scene_modes) {
        const std::string name = scene_mode_name(mode);
        SCOPED_TRACE(name);
        std::string path = std::string(ORRELIN_SOURCE_DIR "/docs/") + name + ".png";
        std::vector<unsigned char> decoded;
        int width = 0, height = 0;
        // Fatal, so the first unreadable picture ends the test and later modes go unchecked. No
        // device exists yet that would need releasing.
        ASSERT_TRUE(png_decode_file(path, &decoded, &width, &height)) << "cannot read " << path;

        // The remake command printed below passes only the mode, so these values must stay equal
        // to the tool's defaults; otherwise a freshly made picture would still fail.
        FrameSettings settings = {mode, 1.0f, 3.5f, 960, 720};
        Device device;
        frame_render(&device, &settings);
        // The buffer size and the packed bytes both come from the rendered device, so it is
        // released only after packing.
        std::vector<unsigned char> rgb(frame_rgb_size(&device));
        frame_pack_rgb(&device, rgb.data());
        device_release(&device);

        // Checked apart from the bytes, since two images of different shape can hold equally many:
        // 480 x 1440 has as many pixels as 960 x 720.
        EXPECT_EQ(width, settings.width);
        EXPECT_EQ(height, settings.height);
        // A plain boolean rather than EXPECT_EQ, which would print the contents of both vectors on
        // a mismatch.
        EXPECT_TRUE(decoded == rgb)
            << path << " is out of date; remake it with\n    orrelin-frame --mode " << name
            << " --out docs/" << name << ".png";
    }
}

// The pictures of the test models in docs/models/, each made with the command it names.
TEST(DocsPictures, ShowTheCurrentModelFrames) {
    struct Picture {
        const char *name, *model;
        int mode; // -1: the model's default
        orrelin::ModelView view;
        const char *options;
        int width = 320, height = 240;
        int antialias = 1;
    };
    orrelin::ModelView quarter_turn = {0.5f, 0.35f, 1};
    quarter_turn.fov = 90 * orrelin::MODEL_DEGREE;
    orrelin::ModelView backed = {0.5f, 0.35f, 1};
    backed.background = orrelin::MODEL_BACKGROUND_COLOR;
    backed.background_color = 0x2a3a4a;
    const Picture pictures[] = {
        {"crate", "crate.obj", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35"},
        {"crate-wireframe",
         "crate.obj",
         MODE_WIREFRAME,
         {0.5f, 0.35f, 1},
         "--mode wireframe --yaw 0.5 --pitch 0.35"},
        {"prism", "prism.obj", -1, {0.5f, 0.6f, 0.8f}, "--yaw 0.5 --pitch 0.6 --zoom 0.8"},
        {"tower", "tower.gltf", -1, {-0.4f, 0.5f, 1}, "--yaw -0.4 --pitch 0.5"},
        {"tiles", "tiles.glb", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35"},
        {"torus", "torus.glb", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35"},
        // Faces one-sided and double-sided, the file's lights, concave faces.
        {"sides", "sides.gltf", -1, {0.5f, 0, 1}, "--yaw 0.5 --pitch 0"},
        {"light-point", "light_point.gltf", -1, {0.5f, 0.45f, 1}, "--yaw 0.5 --pitch 0.45"},
        {"light-spot", "light_spot.gltf", -1, {0.5f, 0.45f, 1}, "--yaw 0.5 --pitch 0.45"},
        {"concave", "concave.obj", -1, {0, 0, 1}, "--yaw 0 --pitch 0"},
        // The README's materials and geometry: a directional light, an unlit material, quantized
        // attributes, an OBJ with an empty material name and an undefined one.
        {"light-directional", "light_directional.gltf", -1, {0.5f, 0.45f, 1},
         "--yaw 0.5 --pitch 0.45", 240, 180},
        {"unlit", "unlit.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35", 240, 180},
        {"quantized", "quantized.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35", 240, 180},
        {"unnamed", "unnamed.obj", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35", 240, 180},
        // A skin at rest, wheels placed by their joints, morph targets at the file's weights.
        {"skin", "skin.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35"},
        {"wheels", "wheels.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35"},
        {"morph", "morph.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35"},
        // The README's floor, under each filter.
        {"floor-nearest",
         "floor.gltf",
         -1,
         {0, 0.42f, 1.6f, MODEL_FILTER_NEAREST},
         "--yaw 0 --pitch 0.42 --zoom 1.6 --filter nearest",
         240,
         180},
        {"floor-bilinear",
         "floor.gltf",
         -1,
         {0, 0.42f, 1.6f, MODEL_FILTER_BILINEAR},
         "--yaw 0 --pitch 0.42 --zoom 1.6 --filter bilinear",
         240,
         180},
        {"floor-trilinear",
         "floor.gltf",
         -1,
         {0, 0.42f, 1.6f, MODEL_FILTER_TRILINEAR},
         "--yaw 0 --pitch 0.42 --zoom 1.6 --filter trilinear",
         240,
         180},
        // The README's lens, before and after, and the options of a thumbnail.
        {"lens-90", "crate.obj", -1, quarter_turn, "--fov 90", 240, 180},
        {"lens-40", "crate.obj", -1, {0.5f, 0.35f, 1}, "--fov 40", 240, 180},
        {"crate-antialias", "crate.obj", -1, backed, "--background 2a3a4a --antialias 4", 240, 180,
         4},
        // The README's alpha and emission: leaf cards cut by their alpha, panes blended far to
        // near, parts glowing by an emissive texture and by their factor.
        {"mask", "mask.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35", 240, 180},
        {"glass", "glass_far_first.gltf", -1, {0.5f, 0.35f, 1}, "--yaw 0.5 --pitch 0.35", 240, 180},
        {"glow", "glow.gltf", -1, {0, 0, 1}, "--yaw 0 --pitch 0", 240, 180},
    };
    for (const Picture &p : pictures) {
        SCOPED_TRACE(p.name);
        const std::string path = std::string(ORRELIN_SOURCE_DIR "/docs/models/") + p.name + ".png";
        std::vector<unsigned char> decoded;
        int width = 0, height = 0;
        ASSERT_TRUE(png_decode_file(path, &decoded, &width, &height)) << "cannot read " << path;

        orrelin::Model model;
        std::string error;
        const std::string file = std::string(ORRELIN_SOURCE_DIR "/tests/models/") + p.model;
        ASSERT_TRUE(orrelin::model_load(&model, file.c_str(), &error)) << error;
        ModelFrameSettings settings = {p.mode < 0 ? orrelin::model_default_mode(&model) : p.mode,
                                       p.view, p.width, p.height};
        settings.antialias = p.antialias;
        Device device;
        orrelin::ModelFrame frame;
        frame_render_model(&device, &frame, &model, &settings);
        std::vector<unsigned char> rgb(frame_rgb_size(&device));
        frame_pack_rgb(&device, rgb.data());
        device_release(&device);

        EXPECT_EQ(width, p.width);
        EXPECT_EQ(height, p.height);
        EXPECT_TRUE(decoded == rgb)
            << path << " is out of date; remake it with\n    orrelin-frame --model tests/models/"
            << p.model << " " << p.options << " --size " << p.width << "x" << p.height
            << " --out docs/models/" << p.name << ".png";
    }
}

} // namespace
