/*
 * Counts the pixels whose three bytes are not all equal, growing a bounding box around them and
 * painting them white in the optional mask.
 */
#include "model/frame_compare.h"

#include <cstring>

namespace orrelin {

FrameDifference frame_compare_rgb(const unsigned char *a, const unsigned char *b, int width,
                                  int height, std::vector<unsigned char> *diff) {
    FrameDifference d;
    // The box starts inside out, so the first differing pixel sets all four sides: one at (2, 1)
    // gives left = right = 2, top = bottom = 1.
    d.left = width;
    d.top = height;
    if (diff) diff->assign(3 * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const size_t at = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + x);
            if (std::memcmp(a + at, b + at, 3) == 0) continue;
            d.pixels++;
            d.left = x < d.left ? x : d.left;
            d.right = x > d.right ? x : d.right;
            d.top = y < d.top ? y : d.top;
            d.bottom = y > d.bottom ? y : d.bottom;
            if (diff) std::memset(diff->data() + at, 0xFF, 3);
        }
    }
    if (d.pixels == 0) d.left = d.top = 0;
    return d;
}

} // namespace orrelin
