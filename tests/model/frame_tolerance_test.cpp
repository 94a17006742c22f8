// Comparing frames within a tolerance, and the side-by-side picture of a difference.

#include <gtest/gtest.h>

#include <vector>

#include "model/frame_compare.h"
#include "model/png.h"

using namespace orrelin;

namespace {

constexpr int W = 4, H = 3;

std::vector<unsigned char> grey(unsigned char level) {
    return std::vector<unsigned char>(3 * W * H, level);
}

TEST(FrameTolerance, CountsOnlyWhatLiesBeyondTheLevels) {
    struct Case {
        const char *name;
        int levels;
        size_t pixels;
        size_t counted;
        bool passes;
    };
    // The frame: pixel (1,0) one level off in red, (2,1) three off in blue, (3,2) 200 off in green.
    const Case cases[] = {
        {"exact counts every change", 0, 0, 3, false},
        {"one level hides the smallest", 1, 0, 2, false},
        {"three levels leave the large one", 3, 0, 1, false},
        {"and a pixel lets it pass", 3, 1, 1, true},
        {"pixels alone pass exact changes", 0, 3, 3, true},
        {"all levels hide everything", 255, 0, 0, true},
    };
    std::vector<unsigned char> golden = grey(100), frame = grey(100);
    frame[3 * (0 * W + 1) + 0] = 101;
    frame[3 * (1 * W + 2) + 2] = 97;
    frame[3 * (2 * W + 3) + 1] = 255;
    golden[3 * (2 * W + 3) + 1] = 55;
    for (const Case &c : cases) {
        const FrameTolerance tolerance = {c.levels, c.pixels};
        std::vector<unsigned char> diff;
        const FrameDifference d =
            frame_compare_rgb_within(golden.data(), frame.data(), W, H, &tolerance, &diff);
        EXPECT_EQ(d.pixels, c.counted) << c.name;
        EXPECT_EQ(frame_difference_passes(&d, &tolerance), c.passes) << c.name;
        EXPECT_EQ(d.right, c.counted == 0 ? -1 : 3) << c.name;
        EXPECT_EQ(diff[3 * (2 * W + 3)], c.counted == 0 ? 0 : 255) << c.name;
    }
}

// Levels 0 is the exact comparison, box and picture included.
TEST(FrameTolerance, ExactIsTheOldComparison) {
    std::vector<unsigned char> golden = grey(10), frame = grey(10);
    frame[3 * (1 * W + 1)] = 11;
    frame[3 * (2 * W + 0) + 2] = 0;
    const FrameTolerance exact;
    std::vector<unsigned char> old_diff, new_diff;
    const FrameDifference a = frame_compare_rgb(golden.data(), frame.data(), W, H, &old_diff);
    const FrameDifference b =
        frame_compare_rgb_within(golden.data(), frame.data(), W, H, &exact, &new_diff);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(old_diff, new_diff);
}

TEST(FrameTolerance, ThePictureIsGoldenFrameAndWhereTheyDiffer) {
    std::vector<unsigned char> golden = grey(40), frame = grey(40);
    for (size_t i = 0; i < golden.size(); i++) golden[i] = static_cast<unsigned char>(i);
    frame = golden;
    frame[3 * (0 * W + 2)] += 2;  // within two levels: grey
    frame[3 * (2 * W + 1)] += 90; // beyond: white
    const FrameTolerance tolerance = {2, 0};
    std::vector<unsigned char> picture;
    frame_diff_picture(golden.data(), frame.data(), W, H, &tolerance, &picture);
    ASSERT_EQ(picture.size(), 3u * 3 * W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            for (int c = 0; c < 3; c++) {
                const size_t at = 3 * (y * W + x) + c, row = 3 * 3 * W * y;
                EXPECT_EQ(picture[row + 3 * x + c], golden[at]);
                EXPECT_EQ(picture[row + 3 * (W + x) + c], frame[at]);
                const int shade = x == 2 && y == 0 ? 0x80 : (x == 1 && y == 2 ? 0xFF : 0);
                EXPECT_EQ(picture[row + 3 * (2 * W + x) + c], shade) << x << "," << y;
            }
}

// RGBA quadruples: alpha is a channel like the others, for the count, the levels and the picture.
TEST(FrameTolerance, AlphaCountsInRgba) {
    struct Case {
        const char *name;
        int levels;
        size_t counted;
    };
    // Pixel (1,0) differs only in alpha, by 4; pixel (2,2) in green by 1 and alpha by 200.
    const Case cases[] = {
        {"exact sees alpha alone", 0, 2},
        {"levels apply to alpha", 4, 1},
        {"all levels hide everything", 255, 0},
    };
    std::vector<unsigned char> golden(4 * W * H, 90), frame = golden;
    frame[4 * (0 * W + 1) + 3] = 94;
    frame[4 * (2 * W + 2) + 1] = 91;
    frame[4 * (2 * W + 2) + 3] = 255;
    golden[4 * (2 * W + 2) + 3] = 55;
    for (const Case &c : cases) {
        const FrameTolerance tolerance = {c.levels, 0};
        std::vector<unsigned char> diff, picture;
        const FrameDifference d =
            frame_compare_rgba_within(golden.data(), frame.data(), W, H, &tolerance, &diff);
        EXPECT_EQ(d.pixels, c.counted) << c.name;
        ASSERT_EQ(diff.size(), 3u * W * H) << c.name << ": the mask stays RGB";
        EXPECT_EQ(diff[3 * (0 * W + 1)], c.levels < 4 ? 255 : 0) << c.name;
        frame_diff_picture_rgba(golden.data(), frame.data(), W, H, &tolerance, &picture);
        ASSERT_EQ(picture.size(), 3u * 3 * W * H) << c.name;
        const size_t row = 3 * 3 * W;
        // The colour channels side by side, alpha left out; the shade of the alpha-only change.
        EXPECT_EQ(picture[row * 2 + 3 * 2 + 1], 90) << c.name;
        EXPECT_EQ(picture[row * 2 + 3 * (W + 2) + 1], 91) << c.name;
        EXPECT_EQ(picture[3 * (2 * W + 1)], c.levels == 0 ? 0xFF : 0x80) << c.name;
        EXPECT_EQ(picture[3 * (2 * W + 0)], 0) << c.name;
    }
}

// PNG files with and without alpha: which have it, and the RGBA decode of each.
TEST(FramePng, AlphaIsFoundAndKept) {
    const unsigned char rgba[4 * 2] = {10, 20, 30, 0, 40, 50, 60, 128};
    std::vector<unsigned char> with_alpha, opaque, back;
    ASSERT_TRUE(png_encode_rgba(rgba, 2, 1, &with_alpha));
    const unsigned char rgb[3 * 2] = {10, 20, 30, 40, 50, 60};
    ASSERT_TRUE(png_encode_rgb(rgb, 2, 1, &opaque));
    EXPECT_TRUE(png_has_alpha(with_alpha));
    EXPECT_FALSE(png_has_alpha(opaque));
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(png_decode_to_rgba(with_alpha, &back, &w, &h, &error)) << error;
    EXPECT_EQ(back, std::vector<unsigned char>(rgba, rgba + 8));
    ASSERT_TRUE(png_decode_to_rgba(opaque, &back, &w, &h, &error)) << error;
    EXPECT_EQ(back, (std::vector<unsigned char>{10, 20, 30, 255, 40, 50, 60, 255}));
    // The RGB decode still drops alpha.
    ASSERT_TRUE(png_decode_to_rgb(with_alpha, &back, &w, &h, &error)) << error;
    EXPECT_EQ(back, std::vector<unsigned char>(rgb, rgb + 6));
    // A tRNS chunk (here a colour key put in before the image data) is alpha too.
    std::vector<unsigned char> keyed = opaque;
    const unsigned char trns[] = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 10, 0, 20, 0, 30, 0, 0, 0, 0};
    keyed.insert(keyed.begin() + 8 + 25, trns, trns + sizeof trns);
    EXPECT_TRUE(png_has_alpha(keyed));
    // Neither a PNG nor one whose chunks run past its end.
    EXPECT_FALSE(png_has_alpha(std::vector<unsigned char>{1, 2, 3}));
    EXPECT_FALSE(
        png_has_alpha(std::vector<unsigned char>(with_alpha.begin(), with_alpha.begin() + 20)));
    EXPECT_FALSE(png_decode_to_rgba(std::vector<unsigned char>{1, 2, 3}, &back, &w, &h, &error));
    EXPECT_EQ(error, "not a PNG image");
}

} // namespace
