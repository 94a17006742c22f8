#pragma once

#include <cstddef>
#include <vector>

namespace orrelin {

// Where two pictures of the same size differ, pixel by pixel (three bytes each).
struct FrameDifference {
    size_t pixels = 0; // how many differ
    int left = 0, top = 0, right = -1,
        bottom = -1; // their bounding box, inclusive; empty when none
};

// Compares width x height RGB triples a and b; with diff given, writes there an RGB picture of the
// same size, black where they agree and white where they differ.
FrameDifference frame_compare_rgb(const unsigned char *a, const unsigned char *b, int width,
                                  int height, std::vector<unsigned char> *diff);

// How far two frames may differ and still pass: a channel that differs by at most levels (0 to
// 255) counts as equal, and at most pixels pixels may differ beyond that. The default is exact.
struct FrameTolerance {
    int levels = 0;
    size_t pixels = 0;
};

// As frame_compare_rgb, but a pixel counts (and is white in diff) only where one of its channels
// differs by more than tolerance->levels; levels 0 gives frame_compare_rgb's result.
FrameDifference frame_compare_rgb_within(const unsigned char *a, const unsigned char *b, int width,
                                         int height, const FrameTolerance *tolerance,
                                         std::vector<unsigned char> *diff);

// The same for width x height RGBA quadruples: a pixel counts where one of its four channels,
// alpha included, differs by more than tolerance->levels. diff, when given, is RGB as above.
FrameDifference frame_compare_rgba_within(const unsigned char *a, const unsigned char *b, int width,
                                          int height, const FrameTolerance *tolerance,
                                          std::vector<unsigned char> *diff);

// Whether a difference passes: at most tolerance->pixels pixels counted.
bool frame_difference_passes(const FrameDifference *difference, const FrameTolerance *tolerance);

// The picture of a comparison, RGB triples 3 * width wide and height high, side by side: the
// golden on the left, the frame in the middle, and on the right black where they agree, grey
// (0x80) where they differ within tolerance->levels and white where they differ beyond them.
void frame_diff_picture(const unsigned char *golden, const unsigned char *frame, int width,
                        int height, const FrameTolerance *tolerance,
                        std::vector<unsigned char> *picture);

// frame_diff_picture of RGBA quadruples, the picture still RGB: the golden's and the frame's
// colour channels (alpha left out) on the left and in the middle, and on the right the shades
// of their differences on all four channels, so a change of alpha alone shows there.
void frame_diff_picture_rgba(const unsigned char *golden, const unsigned char *frame, int width,
                             int height, const FrameTolerance *tolerance,
                             std::vector<unsigned char> *picture);

} // namespace orrelin
