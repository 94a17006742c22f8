#pragma once

// orrelin-frame's options for one frame, read from a command line's words: the same for one call
// and for each line of a --batch list.

#include <cstdint>
#include <string>
#include <vector>

#include "model/frame_compare.h"
#include "model/model_draw.h"
#include "model/model_view.h"
#include "tools/frame.h"

constexpr int FRAME_EXIT_IO = 1;
constexpr int FRAME_EXIT_USAGE = 2;
constexpr int FRAME_EXIT_DIFFERS = 3;

// Largest frame accepted: 64 Mi pixels (8192 x 8192), about 1.2 GB for the device, the packed
// copies and the encoder together.
constexpr int64_t FRAME_MAX_PIXELS = int64_t{1} << 26;

struct FrameOptions {
    FrameSettings frame = {orrelin::MODE_WIREFRAME, 1.0f, 3.5f, 960, 720};
    orrelin::ModelView view;
    orrelin::ModelCamera camera;
    orrelin::FrameTolerance tolerance;
    int filter = orrelin::MODEL_FILTER_FILE;
    bool mode_given = false;
    bool clip_given = false;
    bool threads_given = false;
    bool camera_given = false;
    bool tolerance_given = false;
    bool update = false; // record the --compare golden when it is missing or differs
    bool help = false;
    // File names; empty when not given.
    std::string model, root, out, raw, compare, diff;
};

// Reads the words of one call (without the program's name) into *options, which holds the
// defaults. Returns -1 when they make a frame (or ask for --help), otherwise the exit status,
// with one line in *message.
int frame_options_parse(const std::vector<std::string> &args, FrameOptions *options,
                        std::string *message);

// --tolerance LEVELS[,PIXELS]: whole numbers, LEVELS from 0 to 255, PIXELS from 0 to
// FRAME_MAX_PIXELS (default 0).
bool frame_parse_tolerance(const char *text, orrelin::FrameTolerance *tolerance,
                           std::string *error);

// One processor's share of drawing threads: one per processor the system reports, at most
// DEVICE_MAX_THREADS.
int frame_default_threads();
