#include "model/frame_compare.h"

#include <cstring>

namespace orrelin {

namespace {

// The most one channel of the pixel at p differs from the one at q.
int channel_gap(const unsigned char *p, const unsigned char *q) {
    int gap = 0;
    for (int c = 0; c < 3; c++) {
        const int d = p[c] > q[c] ? p[c] - q[c] : q[c] - p[c];
        gap = d > gap ? d : gap;
    }
    return gap;
}

} // namespace

FrameDifference frame_compare_rgb_within(const unsigned char *a, const unsigned char *b, int width,
                                         int height, const FrameTolerance *tolerance,
                                         std::vector<unsigned char> *diff) {
    FrameDifference d;
    d.left = width;
    d.top = height;
    if (diff) diff->assign(3 * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const size_t at = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + x);
            if (channel_gap(a + at, b + at) <= tolerance->levels) continue;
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

bool frame_difference_passes(const FrameDifference *difference, const FrameTolerance *tolerance) {
    return difference->pixels <= tolerance->pixels;
}

void frame_diff_picture(const unsigned char *golden, const unsigned char *frame, int width,
                        int height, const FrameTolerance *tolerance,
                        std::vector<unsigned char> *picture) {
    const size_t w = static_cast<size_t>(width), row = 3 * w;
    picture->assign(3 * row * static_cast<size_t>(height), 0);
    for (size_t y = 0; y < static_cast<size_t>(height); y++) {
        unsigned char *out = picture->data() + 3 * row * y;
        const unsigned char *g = golden + row * y, *f = frame + row * y;
        std::memcpy(out, g, row);
        std::memcpy(out + row, f, row);
        for (size_t x = 0; x < w; x++) {
            const int gap = channel_gap(g + 3 * x, f + 3 * x);
            const unsigned char shade = gap == 0 ? 0 : (gap <= tolerance->levels ? 0x80 : 0xFF);
            std::memset(out + 2 * row + 3 * x, shade, 3);
        }
    }
}

} // namespace orrelin
