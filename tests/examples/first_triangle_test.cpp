// The first-triangle program of the README: it runs, writes a 320 x 240 PPM, and the picture
// holds both triangles, the textured one and the vertex-colour one whose corner lies behind the
// camera and is drawn only because it is cut; the README shows that picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/png_decode.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A binary PPM as the example writes it: "P6\n<w> <h>\n255\n", then R, G, B bytes.
bool read_ppm(const std::string &path, Picture *out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> out->width >> out->height >> maxval) || magic != "P6" || maxval != 255)
        return false;
    in.get();
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() != static_cast<size_t>(out->width) * out->height * 3) return false;
    for (size_t i = 0; i < bytes.size(); i += 3)
        out->pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 |
                              bytes[i + 2]);
    return true;
}

TEST(FirstTriangle, DrawsBothTrianglesTheCutOneIncluded) {
    const std::string path = std::string(ORRELIN_EXAMPLE_OUT) + "/first_triangle.ppm";
    std::remove(path.c_str());
    const std::string command =
        std::string("'") + ORRELIN_FIRST_TRIANGLE + "' '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Picture p;
    ASSERT_TRUE(read_ppm(path, &p));
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 240);
    int background = 0, light = 0, dark = 0, other = 0;
    for (uint32_t c : p.pixels) {
        if (c == 0x202020)
            background++;
        else if (c == 0xF0F0F0)
            light++;
        else if (c == 0x3060C0)
            dark++;
        else
            other++;
    }
    EXPECT_GT(light, 1000);
    EXPECT_GT(dark, 1000);
    EXPECT_GT(other, 5000); // the vertex-colour triangle
    EXPECT_GT(background, 5000);
    // The top of the textured triangle, above the coloured one.
    const uint32_t middle = p.at(160, 90);
    EXPECT_TRUE(middle == 0xF0F0F0 || middle == 0x3060C0) << std::hex << middle;
}

// docs/first_triangle.png is the program's picture, pixel for pixel; after a change to the
// program, write it again with the program and convert the PPM to an RGB PNG.
TEST(FirstTriangle, TheReadmePictureIsTheProgramsPicture) {
    const std::string path = std::string(ORRELIN_EXAMPLE_OUT) + "/first_triangle_readme.ppm";
    const std::string command =
        std::string("'") + ORRELIN_FIRST_TRIANGLE + "' '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Picture drawn;
    ASSERT_TRUE(read_ppm(path, &drawn));
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(
        png_decode_file(ORRELIN_SOURCE_DIR "/docs/first_triangle.png", &rgb, &width, &height));
    ASSERT_EQ(width, drawn.width);
    ASSERT_EQ(height, drawn.height);
    for (size_t i = 0; i < drawn.pixels.size(); i++) {
        const uint32_t shown =
            uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        ASSERT_EQ(shown, drawn.pixels[i]) << "pixel " << i % width << ", " << i / width;
    }
}

} // namespace
