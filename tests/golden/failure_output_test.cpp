// What a failing golden case leaves behind, through the same check the golden table uses: the
// frame, the expected frame re-derived from the reference path, and their difference, as PNG
// files that decode to the case's size and show exactly the bits that moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/golden/case_check.h"
#include "tests/golden/case_run.h"
#include "tests/support/float_bits.h"
#include "tests/tools/png_decode.h"

using namespace orrelin;

namespace {

// A folder of its own under the system's temporary folder, removed again at the end.
class FailureOutputTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("orrelin-golden-output-") +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string file(const std::string &name) const { return (folder_ / name).string(); }
    std::string folder() const { return folder_.string(); }

  private:
    std::filesystem::path folder_;
};

struct Picture {
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
};

// The PNG at path decoded, or an empty picture.
Picture decode(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    Picture p;
    if (png.empty() || !png_decode_rgb(png, &p.rgb, &p.width, &p.height)) p = Picture{};
    return p;
}

uint64_t reference_hash(const GoldenCase *c) {
    const CaseRun run = {FILL_REFERENCE};
    CaseSink sink;
    golden_case_run(c, &run, &sink);
    return sink.hash.value;
}

TEST_F(FailureOutputTest, WrongRecordedHashWritesTheFrameAlone) {
    const GoldenCase *c = golden_case_find("frame_mode7_97x61");
    ASSERT_NE(c, nullptr);
    const CaseRun run = {FILL_REFERENCE};
    std::string message;
    ASSERT_FALSE(golden_case_check(c, &run, reference_hash(c) ^ 1u, folder().c_str(), &message));

    // The recorded bits come from no path, so only the frame itself is pictured.
    const std::string frame = file("frame_mode7_97x61-reference-frame.png");
    EXPECT_NE(message.find("frame: " + frame), std::string::npos) << message;
    EXPECT_NE(message.find("no expected picture"), std::string::npos) << message;
    Picture p = decode(frame);
    EXPECT_EQ(p.width, 97);
    EXPECT_EQ(p.height, 61);
    EXPECT_FALSE(std::filesystem::exists(file("frame_mode7_97x61-reference-expected.png")));
    EXPECT_FALSE(std::filesystem::exists(file("frame_mode7_97x61-reference-diff.png")));
}

// A stand-in for a faulty fill path: in the fourth picture of the run, the lowest bit of pixel
// (4, 2) and of the depth value at (5, 2) flip.
void flip_in_fourth_picture(Device *device, int picture) {
    if (picture != 3) return;
    device->frame_rows[2][4] ^= 1u;
    device->depth_rows[2][5] =
        test_support::float_from_bits(test_support::bits_of(device->depth_rows[2][5]) ^ 1u);
}

TEST_F(FailureOutputTest, FaultyPathWritesFrameExpectedAndDifference) {
    const GoldenCase *c = golden_case_find("random_33x17_mode6");
    ASSERT_NE(c, nullptr);
    const CaseRun run = {FILL_PORTABLE, flip_in_fourth_picture};
    ASSERT_TRUE(fill_path_available(run.path));
    std::string message;
    ASSERT_FALSE(golden_case_check(c, &run, reference_hash(c), folder().c_str(), &message));
    EXPECT_NE(message.find("at picture 4 of 10: 1 pixel, 1 depth value and 0 guard words differ"),
              std::string::npos)
        << message;

    const std::string base = "random_33x17_mode6-portable-";
    for (const char *part : {"frame", "expected", "diff"})
        EXPECT_NE(message.find(file(base + part + ".png")), std::string::npos) << message;
    Picture frame = decode(file(base + "frame.png"));
    Picture expected = decode(file(base + "expected.png"));
    Picture diff = decode(file(base + "diff.png"));
    for (const Picture *p : {&frame, &expected, &diff}) {
        ASSERT_EQ(p->width, 33);
        ASSERT_EQ(p->height, 17);
    }

    // The frame is the expected one with the blue channel's low bit of (4, 2) flipped.
    const size_t flipped = 3 * (2 * 33 + 4);
    std::vector<unsigned char> unflipped = frame.rgb;
    unflipped[flipped + 2] ^= 1u;
    EXPECT_EQ(unflipped, expected.rgb);
    // The difference is black but for a white (4, 2) and a red (5, 2).
    std::vector<unsigned char> black(diff.rgb.size(), 0);
    black[flipped] = black[flipped + 1] = black[flipped + 2] = 255;
    black[flipped + 3] = 255;
    EXPECT_EQ(diff.rgb, black);
}

} // namespace
