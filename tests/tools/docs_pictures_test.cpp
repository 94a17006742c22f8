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
    for (int mode : scene_modes) {
        const std::string name = scene_mode_name(mode);
        SCOPED_TRACE(name);
        std::string path = std::string(ORRELIN_SOURCE_DIR "/docs/") + name + ".png";
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        std::vector<unsigned char> decoded;
        int width = 0, height = 0;
        ASSERT_TRUE(png_decode_rgb(png, &decoded, &width, &height)) << "cannot read " << path;

        FrameSettings settings = {mode, 1.0f, 3.5f, 960, 720};
        Device device;
        frame_render(&device, &settings);
        std::vector<unsigned char> rgb(frame_rgb_size(&device));
        frame_pack_rgb(&device, rgb.data());
        device_release(&device);

        EXPECT_EQ(width, settings.width);
        EXPECT_EQ(height, settings.height);
        EXPECT_TRUE(decoded == rgb)
            << path << " is out of date; remake it with\n    orrelin-frame --mode " << name
            << " --out docs/" << name << ".png";
    }
}

} // namespace
