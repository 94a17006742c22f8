// The pictures of the three draw modes in docs/ show what the renderer draws today: each decodes
// to the pixels of the frame orrelin-frame renders with that mode and its defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_decode.h"
#include "tools/frame.h"

namespace {

TEST(DocsPictures, ShowTheCurrentFrames) {
    const struct {
        const char *name;
        int mode;
    } pictures[] = {
        {"wireframe", MODE_WIREFRAME}, {"texture", MODE_TEXTURE}, {"color", MODE_COLOR}};
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.name);
        std::string path = std::string(ORRELIN_SOURCE_DIR "/docs/") + picture.name + ".png";
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        std::vector<unsigned char> decoded;
        int width = 0, height = 0;
        ASSERT_TRUE(png_decode_rgb(png, &decoded, &width, &height)) << "cannot read " << path;

        FrameSettings settings = {picture.mode, 1.0f, 3.5f, 960, 720};
        Device device;
        frame_render(&device, &settings);
        std::vector<unsigned char> rgb(frame_rgb_size(&device));
        frame_pack_rgb(&device, rgb.data());
        device_release(&device);

        EXPECT_EQ(width, settings.width);
        EXPECT_EQ(height, settings.height);
        EXPECT_TRUE(decoded == rgb)
            << path << " is out of date; remake it with\n    orrelin-frame --mode " << picture.name
            << " --out docs/" << picture.name << ".png";
    }
}

} // namespace
