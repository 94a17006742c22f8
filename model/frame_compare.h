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

} // namespace orrelin
