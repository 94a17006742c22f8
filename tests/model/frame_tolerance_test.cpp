// Comparing frames within a tolerance, and the side-by-side picture of a difference.

#include <gtest/gtest.h>

#include <vector>

#include "model/frame_compare.h"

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

} // namespace
