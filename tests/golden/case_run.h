#pragma once

#include <cstdint>
#include <vector>

#include "raster/device.h"
#include "tests/golden/case_table.h"
#include "tests/golden/golden_hash.h"
#include "tests/support/guarded_frame.h"

// A copy of one picture of a run: what the device showed at that step.
struct GoldenCapture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // row 0 first
    std::vector<uint32_t> depth;    // bit patterns; empty where the case does not hash depth
    std::vector<uint32_t> guard;    // the guard words before and after the pixels, if any
    std::vector<unsigned char> rgb; // the pixels as frame_pack_rgb packs them
};

// Where a run's steps go. Each step is a picture (the device's state, hashed as its kind says)
// or a span record; the sink keeps the case's hash, the hash after each step, and a copy of the
// first picture at or after step capture_from when capture is set.
struct CaseSink {
    GoldenHash hash;
    std::vector<uint64_t> step_hashes;
    std::vector<bool> step_is_picture;
    int pictures = 0;
    int capture_from = 0;
    GoldenCapture *capture = nullptr;
    bool captured = false;
};

// How a case is run: the fill path of every device, and, for the tests of the failure report
// only, a fault applied to the device before its picture number picture is taken. With threads
// above 1 every device of the case draws on that many threads and splits every clear and fill
// among them however small (test_support::split_everything); default_split leaves the device's
// own thresholds instead, as a program that calls device_set_threads gets them. Every thread
// count must draw the bits recorded from one.
struct CaseRun {
    int path;
    void (*fault)(orrelin::Device *device, int picture) = nullptr;
    int threads = 1;
    bool default_split = false;
};

// Runs the case, handing every step to sink.
void golden_case_run(const GoldenCase *c, const CaseRun *run, CaseSink *sink);

// A guarded frame for a case: pixel memory and guards numbered, so that a pixel a clear or a fill
// misses and a write past the end both show in the hash.
test_support::FrameOptions case_frame_options(int path);

// One picture of a guarded frame, as every case but a frame takes it: the pixels with the guard
// words after them, then the depth.
void case_sink_target(CaseSink *sink, const test_support::GuardedFrame *target);

// Frame i of a sweep on a device with the checker bound: the grey ramp, the camera at the i-th
// distance, the cube at the i-th angle. Each frame overwrites every pixel and depth value.
void sweep_draw_frame(orrelin::Device *device, int i);

// A copy of a device's pixels, and of its depth when with_depth is set.
void golden_capture(GoldenCapture *out, const orrelin::Device *device, bool with_depth);

// A copy of a guarded frame's pixels, depth and guard words (both sides).
void golden_capture_guarded(GoldenCapture *out, const test_support::GuardedFrame *target);
