#pragma once

#include <string>

#include "tests/golden/case_run.h"

// How two captures of the same size differ, e.g. "17 pixels, 1 depth value and 0 guard words
// differ"; empty when they hold the same bits.
std::string golden_capture_difference(const GoldenCapture *frame, const GoldenCapture *expected);

// Writes frame as <folder>/<base>-frame.png and, when expected is given, expected as
// <base>-expected.png and their difference as <base>-diff.png: black where the bits agree, white
// where the pixel differs, red where only the depth value does. Creates the folder. Returns one
// line per picture: its path, or why it is missing.
std::string golden_write_failure_pictures(const char *folder, const std::string &base,
                                          const GoldenCapture *frame,
                                          const GoldenCapture *expected);
