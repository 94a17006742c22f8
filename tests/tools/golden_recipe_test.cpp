// The golden recipe of one frame: --update records a missing or changed golden, a stale --diff
// goes once the frames agree, --tolerance lets small changes pass, --camera fixes the view.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/png.h"
#include "png_decode.h"
#include "tool_run.h"
#include "tools/frame.h"

using namespace orrelin;

namespace {

namespace fs = std::filesystem;
using tool_test::read_all;
using tool_test::ToolRun;
using tool_test::write_all;

// The macro must expand to a string literal, since the two adjacent literals are joined at compile
// time.
const std::string torus = ORRELIN_SOURCE_DIR "/tests/models/torus.glb";

// The first newline must also be the last character, so a second line or a missing final newline
// fails. On empty text both sides of that comparison are npos and it would pass; the prefix check
// catches that case.
void expect_one_line(const ToolRun &r, const std::string &says) {
    EXPECT_EQ(r.err.rfind("orrelin-frame: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not exactly one line: " << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << "expected '" << says << "' in: " << r.err;
}

// SetUp keeps the tool's own frame as the reference: tests derive goldens from it with
// write_golden(), then run the tool again through compare(), so an expected difference is just the
// change they put in.
class GoldenRecipe : public tool_test::ToolFolder {
  protected:
    // The torus's frame at 48 x 36 in work/frame.png, its pixels in frame.
    void SetUp() override {
        ToolFolder::SetUp();
        // Model and size must match those in compare(), or an unchanged golden would no longer
        // agree with the frame. OUT becomes work/frame.png, which is read back next.
        ASSERT_EQ(run({"--model", torus, "--size", "48x36", "--out", "OUT"}).status, 0);
        ASSERT_TRUE(png_decode_file((work / "frame.png").string(), &frame, &w, &h));
    }
    // No --out is passed, so work/frame.png stays the picture from SetUp and can serve as the
    // expected golden after many runs. The options in more come last.
    ToolRun compare(std::vector<std::string> more) {
        std::vector<std::string> args = {"--model", torus,       "--size",
                                         "48x36",   "--compare", "WORK/golden.png"};
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }
    // The frame with some channels moved, as a golden: each {x, y, channel, by} (by > 0).
    void write_golden(std::vector<std::array<int, 4>> changes, int width = 0) {
        // Works on a copy, so the reference survives repeated calls.
        std::vector<unsigned char> rgb = frame;
        int gw = w;
        // Another width gives a plain picture of value 7 with the frame's height; 47 makes 3 * 47
        // * 36 = 5076 bytes. Width 0 keeps the frame's pixels.
        if (width) {
            gw = width;
            rgb.assign(3 * static_cast<size_t>(gw) * h, 7);
        }
        // Offsets use the frame's width w, so a call that asks for another width passes no
        // changes. {5, 6, 1, 9} at width 48 lands on byte 3 * (6 * 48 + 5) + 1 = 880, the green of
        // pixel (5, 6).
        for (const auto &c : changes) {
            // Up by the amount, or down where that would pass 255.
            unsigned char &v = rgb[3 * (c[1] * w + c[0]) + c[2]];
            // The distance is exactly the amount in either direction, which the tolerance cases
            // count on: 200 moved by 100 becomes 100, not 300. Amounts up to 128 cannot fall below
            // zero here.
            v = static_cast<unsigned char>(v + c[3] <= 255 ? v + c[3] : v - c[3]);
        }
        std::vector<unsigned char> png;
        // A fatal assertion in a helper returns from the helper alone; the calling test goes on,
        // with golden.png not rewritten.
        ASSERT_TRUE(png_encode_rgb(rgb.data(), gw, h, &png));
        write_all(work / "golden.png", std::string(png.begin(), png.end()));
    }
    // RGB, three bytes a pixel, row after row with no padding.
    std::vector<unsigned char> frame;
    int w = 0, h = 0;
};

TEST_F(GoldenRecipe, UpdateRecordsAMissingOrChangedGolden) {
    struct Case {
        const char *name;
        int golden;       // 0 none, 1 the frame, 2 a pixel off, 3 another size, 4 not a PNG
        const char *says; // empty: nothing to say, the golden is kept
    };
    const Case cases[] = {
        {"missing", 0, "there was none"},
        {"equal", 1, ""},
        {"a pixel off", 2, "1 pixel differs from it, within x 5..5, y 6..6"},
        {"another size", 3, "it was 47x36, the frame 48x36"},
        {"not a PNG", 4, "not a PNG image"},
    };
    for (const Case &c : cases) {
        // Each case starts without a golden. Case 0 needs that, and copy_file below refuses to
        // replace an existing file.
        fs::remove(work / "golden.png");
        if (c.golden == 1) fs::copy_file(work / "frame.png", work / "golden.png");
        if (c.golden == 2) write_golden({{5, 6, 1, 9}});
        if (c.golden == 3) write_golden({}, 47);
        if (c.golden == 4) write_all(work / "golden.png", "no picture");
        // Planted in every case, so even the equal one must show that the tool removes an old
        // picture.
        write_all(work / "diff.png", "stale");
        ToolRun r = compare({"--update", "--diff", "WORK/diff.png"});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        if (*c.says) {
            expect_one_line(r,
                            std::string("wrote ") + (work / "golden.png").string() + ": " + c.says);
        } else {
            EXPECT_EQ(r.err, "") << c.name;
        }
        // Compared as file bytes, not pixels: the recorded golden is the same PNG that --out wrote
        // in SetUp.
        EXPECT_TRUE(read_all(work / "golden.png") == read_all(work / "frame.png")) << c.name;
        EXPECT_FALSE(fs::exists(work / "diff.png")) << c.name << ": the stale picture stays";
        // A second run without --update must accept what the first recorded.
        EXPECT_EQ(compare({}).status, 0) << c.name << ": the recorded golden does not pass";
    }
}

TEST_F(GoldenRecipe, UpdateNeedsAGolden) {
    ToolRun r = run({"--model", torus, "--out", "OUT", "--update"});
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "--update needs --compare");
    r = compare({"--update=yes"});
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "--update takes no value");
}

TEST_F(GoldenRecipe, AStaleDiffGoesWhenTheFramesAgreeAgain) {
    // One red value moved by 40 is enough for status 3 and a picture, which the second run then
    // has to remove.
    write_golden({{10, 10, 0, 40}});
    ToolRun r = compare({"--diff", "WORK/diff.png"});
    EXPECT_EQ(r.status, 3);
    ASSERT_TRUE(fs::exists(work / "diff.png"));
    // The golden exists by now, so without overwrite_existing the copy would fail.
    fs::copy_file(work / "frame.png", work / "golden.png", fs::copy_options::overwrite_existing);
    r = compare({"--diff", "WORK/diff.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(work / "diff.png"));
}

TEST_F(GoldenRecipe, ToleranceLetsSmallChangesPass) {
    // One channel two levels off, another pixel a hundred.
    write_golden({{3, 4, 2, 2}, {20, 30, 0, 100}});
    struct Case {
        const char *tolerance; // null: exact
        int status;
        const char *says;
    };
    // The first number is the largest channel change let through, the second how many pixels may
    // still exceed it, 0 if left out. With changes of 2 and 100, "2" leaves one pixel over and
    // fails, "2,1" allows that one, "0,2" allows both, and "99,0" fails because 100 is over 99.
    const Case cases[] = {
        {nullptr, 3, "2 pixels differ"},
        {"1", 3, "2 pixels differ"},
        {"2", 3, "1 pixel differs"},
        {"2,1", 0, ""},
        {"0,2", 0, ""},
        {"99,0", 3, "1 pixel differs"},
        {"100", 0, ""},
    };
    for (const Case &c : cases) {
        std::vector<std::string> more = {"--diff", "WORK/diff.png"};
        if (c.tolerance) more.insert(more.end(), {"--tolerance", c.tolerance});
        ToolRun r = compare(more);
        EXPECT_EQ(r.status, c.status) << (c.tolerance ? c.tolerance : "exact") << ": " << r.err;
        if (c.status) expect_one_line(r, c.says);
        // The picture is not deleted between cases, so a passing run after a failing one, as "2,1"
        // after "2", must itself remove what was left.
        EXPECT_EQ(fs::exists(work / "diff.png"), c.status != 0);
    }
}

// Alpha is compared wherever either side has it: a transparent frame with any golden, an opaque
// frame with a golden that has alpha (the frame's alpha 255).
TEST_F(GoldenRecipe, AlphaIsCompared) {
    ASSERT_EQ(run({"--model", torus, "--size", "48x36", "--background", "none", "--out",
                   "WORK/clear.png"})
                  .status,
              0);
    std::vector<unsigned char> png(0), clear, opaque;
    std::string error;
    int cw = 0, ch = 0;
    const std::string bytes = read_all(work / "clear.png");
    png.assign(bytes.begin(), bytes.end());
    ASSERT_TRUE(png_decode_to_rgba(png, &clear, &cw, &ch, &error)) << error;
    opaque.resize(4 * static_cast<size_t>(w) * h);
    // Gives the opaque frame a fourth byte of 255 per pixel, so both golden sources share one
    // layout.
    for (size_t i = 0; i < static_cast<size_t>(w) * h; i++) {
        std::copy(frame.begin() + 3 * i, frame.begin() + 3 * i + 3, opaque.begin() + 4 * i);
        opaque[4 * i + 3] = 255;
    }
    // The cases shift this alpha and expect exact distances from 0, so the torus must not cover
    // pixel (0, 0).
    ASSERT_EQ(clear[3], 0) << "the corner is drawn";
    struct Case {
        const char *name;
        bool transparent;      // the frame's --background none
        bool from_clear;       // the golden's pixels: the transparent frame's, else the opaque
        int alpha_by;          // added to the alpha of pixel (0, 0), or taken where it would pass
        bool golden_rgb;       // the golden written as RGB, alpha dropped
        const char *tolerance; // null: exact
        int status;
    };
    const Case cases[] = {
        {"transparent, its own golden", true, true, 0, false, nullptr, 0},
        {"transparent, alpha off", true, true, 3, false, nullptr, 3},
        {"transparent, alpha within", true, true, 3, false, "3", 0},
        {"transparent, an opaque golden", true, true, 0, true, nullptr, 3},
        {"opaque, an RGBA golden of alpha 255", false, false, 0, false, nullptr, 0},
        {"opaque, an RGBA golden alpha off", false, false, 1, false, nullptr, 3},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> golden = c.from_clear ? clear : opaque;
        // Byte 3 is the alpha of pixel (0, 0). On the transparent frame 0 + 3 gives 3; on the
        // opaque one 255 + 1 would pass 255, so it becomes 254.
        unsigned char &a = golden[3];
        a = static_cast<unsigned char>(a + c.alpha_by <= 255 ? a + c.alpha_by : a - c.alpha_by);
        std::vector<unsigned char> encoded;
        if (c.golden_rgb) {
            std::vector<unsigned char> rgb;
            // Drops each fourth byte. The colours still equal the transparent frame's, so the
            // expected difference comes from alpha alone.
            for (size_t i = 0; i < golden.size(); i += 4)
                rgb.insert(rgb.end(), golden.begin() + i, golden.begin() + i + 3);
            ASSERT_TRUE(png_encode_rgb(rgb.data(), w, h, &encoded));
        } else {
            ASSERT_TRUE(png_encode_rgba(golden.data(), w, h, &encoded));
        }
        write_all(work / "golden.png", std::string(encoded.begin(), encoded.end()));
        std::vector<std::string> more = {"--diff", "WORK/diff.png"};
        if (c.transparent) more.insert(more.end(), {"--background", "none"});
        if (c.tolerance) more.insert(more.end(), {"--tolerance", c.tolerance});
        ToolRun r = compare(more);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (c.status == 0) continue;
        // The count is known just where a single alpha was moved; the golden without alpha differs
        // wherever the frame is not opaque.
        if (c.alpha_by) expect_one_line(r, "1 pixel differs");
        // The picture stays RGB: the colours equal, the alpha change white on the right.
        std::vector<unsigned char> picture;
        int pw = 0, ph = 0;
        ASSERT_TRUE(png_decode_file((work / "diff.png").string(), &picture, &pw, &ph)) << c.name;
        // The picture is three frames wide, 144 pixels here.
        ASSERT_EQ(pw, 3 * w) << c.name;
        // Byte 3 * 2 * 48 = 288 is the red of pixel (96, 0), where the right-hand third begins:
        // the spot for pixel (0, 0), whose alpha differs.
        EXPECT_EQ(picture[3 * 2 * w], 255) << c.name;
    }
}

// Bad values of the new options: one line each, status 2.
TEST_F(GoldenRecipe, BadValuesAreOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char *says;
    };
    // A valid camera on the z axis, looking at the origin with y up. The cases spoil one part at a
    // time: a target equal to the eye, an up along the line of sight, an angle of 180.
    const std::string eye = "0,0,5:0,0,0:0,1,0";
    const Case cases[] = {
        {{"--tolerance", "256"}, "bad --tolerance '256'"},
        {{"--tolerance", "1,"}, "bad --tolerance '1,'"},
        {{"--tolerance", "-1"}, "bad --tolerance"},
        {{"--tolerance", "1,2,3"}, "bad --tolerance"},
        {{"--tolerance", ""}, "bad --tolerance"},
        {{"--camera", "0,0,5:0,0,0"}, "expected EYE:TARGET:UP[:FOV]"},
        {{"--camera", "0,0:0,0,0:0,1,0"}, "is not x,y,z"},
        {{"--camera", "0,0,5,1:0,0,0:0,1,0"}, "junk after the number"},
        {{"--camera", "0,0,x:0,0,0:0,1,0"}, "not a number"},
        {{"--camera", "nan,0,5:0,0,0:0,1,0"}, "not finite"},
        {{"--camera", "0,0,5:0,0,5:0,1,0"}, "bad --camera"},
        {{"--camera", "0,0,5:0,0,0:0,0,1"}, "bad --camera"},
        {{"--camera", eye + ":180"}, "bad --camera"},
        {{"--camera", eye + ":0,0,0:1"}, "expected EYE:TARGET:UP[:FOV]"},
        {{"--camera", eye, "--yaw", "1"}, "--camera fixes the view; --yaw"},
        {{"--camera", eye, "--fov", "30"}, "--camera fixes the view; --fov"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--model", torus, "--size", "8x8", "--out", "OUT"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << c.says;
        expect_one_line(r, c.says);
    }
    // Without a model even a valid camera is a usage error.
    ToolRun r = run({"--camera", eye, "--out", "OUT"});
    EXPECT_EQ(r.status, 2);
    expect_one_line(r, "--camera needs --model");
}

// The frame of --camera is model_render_camera's from that camera, whatever the framing would do.
TEST_F(GoldenRecipe, CameraFixesTheView) {
    struct Case {
        const char *camera;
        ModelCamera expected;
    };
    ModelCamera side;
    // Points carry a fourth component of 1 and the up direction 0; the option's text gives just x,
    // y and z.
    side.eye = {3, 1, 2, 1};
    side.target = {0, 0.25f, 0, 1};
    side.up = {0, 1, 0, 0};
    // The first case leaves out the optional FOV, so the tool must fall back to this value.
    side.fov = MODEL_VIEW_FOV;
    ModelCamera wide = side;
    wide.fov = 75 * MODEL_DEGREE;
    const Case cases[] = {{"3,1,2:0,0.25,0:0,1,0", side}, {"3,1,2:0,0.25,0:0,1,0:75", wide}};
    Model model;
    std::string error;
    ASSERT_TRUE(model_load(&model, torus.c_str(), &error)) << error;
    for (const Case &c : cases) {
        ToolRun r = run({"--model", torus, "--size", "40x30", "--threads", "1", "--camera",
                         c.camera, "--out", "OUT"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<unsigned char> tool;
        int tw = 0, th = 0;
        ASSERT_TRUE(png_decode_file((work / "frame.png").string(), &tool, &tw, &th));
        ModelFrameSettings settings = {model_default_mode(&model), ModelView(), 40, 30};
        settings.clipping = CLIP_CUT;
        // Points into cases, which outlives the render call.
        settings.camera = &c.expected;
        Device device;
        ModelFrame frame;
        frame_render_model(&device, &frame, &model, &settings);
        std::vector<unsigned char> rgb(frame_rgb_size(&device));
        // Pixels are packed before device_release, as they are read from the device.
        frame_pack_rgb(&device, rgb.data());
        device_release(&device);
        EXPECT_TRUE(rgb == tool) << c.camera;
        // And the camera is the library's: model_render_camera on a plain device.
        Device plain;
        device_init(&plain, 40, 30, nullptr);
        device_set_clipping(&plain, CLIP_CUT);
        ModelFrame again;
        // A fresh device and model frame, so the second drawing cannot lean on anything the first
        // one set up.
        model_frame_init(&again, &model);
        model_render_camera(&plain, &again, model_default_mode(&model), &c.expected);
        std::vector<unsigned char> direct(frame_rgb_size(&plain));
        frame_pack_rgb(&plain, direct.data());
        device_release(&plain);
        EXPECT_TRUE(direct == tool) << c.camera;
    }
}

} // namespace
