// Cases that must draw the same bits, drawn both ways and compared bit for bit on every fill
// path: texels win over colour, so modes 6 and 7 draw what modes 2 and 3 draw (and modulated, 14
// and 15 what 10 and 11 draw); modulation without texels does nothing; a frame with
// nothing in view is the clear alone, as mode 0 draws it; every non-zero clear mode draws the
// same ramp whatever the background; a device without pixels is never written. The golden table
// lists one side of each pair only. A difference writes both pictures and their difference into
// the golden failure folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "tests/golden/case_check.h"
#include "tests/golden/case_run.h"
#include "tests/golden/failure_pictures.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "tools/frame.h"

using namespace orrelin;

using test_support::available_fill_paths;
using test_support::GuardedFrame;

namespace {

// An empty string when the two captures hold the same bits; otherwise what differs and the
// pictures written for it.
std::string compare(const std::string &name, int path, const GoldenCapture *frame,
                    const GoldenCapture *expected) {
    std::string difference = golden_capture_difference(frame, expected);
    if (difference.empty()) return "";
    const std::string folder = golden_failure_folder();
    return name + " on the " + fill_path_name(path) + " path: " + difference + "\n" +
           golden_write_failure_pictures(folder.c_str(), name + "-" + fill_path_name(path), frame,
                                         expected);
}

GoldenCapture frame_capture(FrameSettings settings, int path) {
    settings.fill = path;
    Device device;
    frame_render(&device, &settings);
    GoldenCapture capture;
    golden_capture(&capture, &device, true);
    device_release(&device);
    return capture;
}

struct SameFrame {
    const char *name;
    FrameSettings frame;    // drawn
    FrameSettings expected; // must give the same pixels and depth
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

const SameFrame same_frames[] = {
    // Texels win over colour.
    {"mode6_is_mode2", {6, 1.0f, 3.5f, 960, 720}, {2, 1.0f, 3.5f, 960, 720}},
    {"mode7_is_mode3", {7, 1.0f, 3.5f, 960, 720}, {3, 1.0f, 3.5f, 960, 720}},
    {"mode6_is_mode2_angle_0", {6, 0.0f, 3.5f, 960, 720}, {2, 0.0f, 3.5f, 960, 720}},
    {"mode6_is_mode2_behind", {6, 1.0f, -3.5f, 960, 720}, {2, 1.0f, -3.5f, 960, 720}},
    {"mode7_is_mode3_near", {7, 1.0f, 2.2f, 960, 720}, {3, 1.0f, 2.2f, 960, 720}},
    {"mode7_is_mode3_97x61", {7, -2.5f, 3.5f, 97, 61}, {3, -2.5f, 3.5f, 97, 61}},
    {"mode7_is_mode3_2x3", {7, 1.0f, 3.5f, 2, 3}, {3, 1.0f, 3.5f, 2, 3}},
    // Modulated texels win over colour too; without texels, modulation does nothing.
    {"mode14_is_mode10", {14, 1.0f, 3.5f, 320, 240}, {10, 1.0f, 3.5f, 320, 240}},
    {"mode15_is_mode11_97x61", {15, -2.5f, 3.5f, 97, 61}, {11, -2.5f, 3.5f, 97, 61}},
    {"mode12_is_mode4", {12, 1.0f, 3.5f, 320, 240}, {4, 1.0f, 3.5f, 320, 240}},
    {"mode9_is_mode1", {9, 0.3f, 2.6f, 320, 240}, {1, 0.3f, 2.6f, 320, 240}},
    // Nothing in view: the eye at the cube's centre, or a non-finite angle or distance that
    // puts every corner outside. Only the ramp is left.
    {"nothing_at_distance_0", {7, 1.0f, 0.0f, 960, 720}, {0, 1.0f, 3.5f, 960, 720}},
    {"nothing_at_angle_nan", {7, nan, 3.5f, 960, 720}, {0, 1.0f, 3.5f, 960, 720}},
    {"nothing_at_distance_inf", {7, 1.0f, inf, 960, 720}, {0, 1.0f, 3.5f, 960, 720}},
};

class SameFrameTest : public testing::TestWithParam<SameFrame> {};

TEST_P(SameFrameTest, BitForBit) {
    const SameFrame &pair = GetParam();
    for (int path : available_fill_paths()) {
        GoldenCapture frame = frame_capture(pair.frame, path);
        GoldenCapture expected = frame_capture(pair.expected, path);
        std::string failure = compare(pair.name, path, &frame, &expected);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(golden, SameFrameTest, testing::ValuesIn(same_frames),
                         [](const testing::TestParamInfo<SameFrame> &info) {
                             return std::string(info.param.name);
                         });

// The sweeps of the golden table, frame by frame, in modes 6 and 7 against 2 and 3: pixels,
// guard words and depth.
struct SweepSize {
    int width, height, frames;
};

const SweepSize sweep_sizes[] = {{960, 720, 48}, {320, 240, 150}, {61, 47, 400}, {7, 300, 48}};

// Whether two spans hold the same words (std::ranges::equal, which emscripten's older libc++
// lacks).
bool same_words(std::span<const uint32_t> a, std::span<const uint32_t> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Empty when the two guarded frames hold the same pixel, guard and depth bits; otherwise what
// differs and the pictures written for it.
std::string compare_targets(const std::string &name, int path, const GuardedFrame *frame,
                            const GuardedFrame *expected) {
    const size_t n = frame->pixel_count();
    if (same_words(frame->memory(), expected->memory()) &&
        (n == 0 || std::memcmp(frame->device.depth_rows[0], expected->device.depth_rows[0],
                               n * sizeof(float)) == 0))
        return "";
    GoldenCapture a, b;
    golden_capture_guarded(&a, frame);
    golden_capture_guarded(&b, expected);
    return compare(name, path, &a, &b);
}

// The first frame at which mode and expected_mode part, as a failure message; empty if none.
std::string compare_sweeps(SweepSize s, int mode, int expected_mode, int path) {
    GuardedFrame t(s.width, s.height, case_frame_options(path)),
        e(s.width, s.height, case_frame_options(path));
    scene_make_checker(&t.device);
    scene_make_checker(&e.device);
    t.device.mode = mode;
    e.device.mode = expected_mode;
    for (int i = 0; i < s.frames; i++) {
        sweep_draw_frame(&t.device, i);
        sweep_draw_frame(&e.device, i);
        std::string name = "sweep_" + std::to_string(s.width) + "x" + std::to_string(s.height) +
                           "_mode" + std::to_string(mode) + "_is_mode" +
                           std::to_string(expected_mode) + "_frame" + std::to_string(i);
        std::string failure = compare_targets(name, path, &t, &e);
        if (!failure.empty()) return failure;
    }
    return "";
}

class SameSweepTest : public testing::TestWithParam<SweepSize> {};

TEST_P(SameSweepTest, TexelsWinOverColourInEveryFrame) {
    const SweepSize s = GetParam();
    for (int path : available_fill_paths()) {
        std::string failure = compare_sweeps(s, 6, 2, path);
        EXPECT_TRUE(failure.empty()) << failure;
        failure = compare_sweeps(s, 7, 3, path);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(golden, SameSweepTest, testing::ValuesIn(sweep_sizes),
                         [](const testing::TestParamInfo<SweepSize> &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

struct ClearSize {
    int width, height;
};

// Every clear size of the golden table, and odd ones.
const ClearSize clear_sizes[] = {{960, 720}, {1, 1}, {7, 1}, {1, 5}, {13, 7}, {64, 3}};

TEST(SameClear, Mode5DrawsTheRampOfMode1WhateverTheBackground) {
    for (int path : available_fill_paths()) {
        for (ClearSize s : clear_sizes) {
            GuardedFrame t(s.width, s.height, case_frame_options(path)),
                e(s.width, s.height, case_frame_options(path));
            t.device.background = 0xFF102030u;
            e.device.background = 0xC0C0C0u;
            device_clear(&t.device, 5);
            device_clear(&e.device, 1);
            std::string name = "clear_" + std::to_string(s.width) + "x" + std::to_string(s.height) +
                               "_mode5_is_mode1";
            std::string failure = compare_targets(name, path, &t, &e);
            EXPECT_TRUE(failure.empty()) << failure;
        }
    }
}

TEST(SameClear, NoPixelsNoWrites) {
    for (int path : available_fill_paths()) {
        for (ClearSize s : {ClearSize{0, 4}, ClearSize{5, 0}})
            for (int mode : {0, 1, 5}) {
                GuardedFrame t(s.width, s.height, case_frame_options(path)),
                    untouched(s.width, s.height, case_frame_options(path));
                device_clear(&t.device, mode);
                EXPECT_TRUE(same_words(t.memory(), untouched.memory()))
                    << s.width << "x" << s.height << " device, clear mode " << mode << ", "
                    << fill_path_name(path) << " path";
            }
    }
}

} // namespace
