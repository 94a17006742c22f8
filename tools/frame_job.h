#pragma once

// One orrelin-frame call's work, from its options to its files and verdict, without printing:
// the single call prints what it returns, a --batch run many of them.

#include <string>
#include <vector>

#include "model/frame_compare.h"
#include "tools/frame_options.h"

// What became of a frame.
enum : int {
    FRAME_WRITTEN = 0,        // drawn and written, nothing compared
    FRAME_EQUAL = 1,          // equal to its golden (within the tolerance)
    FRAME_DIFFERS = 2,        // differs from its golden
    FRAME_GOLDEN_WRITTEN = 3, // --update: the golden was missing or differed and now holds it
    FRAME_FAILED = 4,         // a bad option, model or golden, or a file not read or written
};

struct FrameJobResult {
    int status = 0; // the exit status of the call
    int verdict = FRAME_WRITTEN;
    std::vector<std::string> warnings; // the model's, each one line
    std::string line;                  // what to tell: the difference, the update or the failure
    orrelin::FrameDifference difference;
    // With pictures asked for: where it differs, the golden file's bytes, the frame's PNG and a
    // PNG of where they differ (white); otherwise a thumbnail of the frame (report_thumbnail).
    std::vector<unsigned char> golden_png, frame_png, mask_png, thumbnail_png;
};

// Draws, writes and compares the frame options describe; with pictures, keeps them in *result.
void frame_job_run(const FrameOptions *options, bool pictures, FrameJobResult *result);
