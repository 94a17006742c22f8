/*
 * Compares frames under a per-channel tolerance and draws golden, frame and difference side by
 * side. The public functions fix the bytes per pixel, 3 or 4, and pass on to two templates. Both
 * templates measure a pixel with channel_gap, so the count and the picture agree on what lies
 * within tolerance->levels; frame_difference_passes then holds the count against
 * tolerance->pixels.
 */
#include "model/frame_compare.h"

#include <cstring>

namespace orrelin {

namespace {

// The most one of the first channels channels of the pixel at p differs from the one at q.
template <int channels> int channel_gap(const unsigned char *p, const unsigned char *q) {
    // The widest channel decides, not the sum: (10, 20, 30) against (12, 17, 30) gives 3.
    int gap = 0;
    for (int c = 0; c < channels; c++) {
        const int d = p[c] > q[c] ? p[c] - q[c] : q[c] - p[c];
        gap = d > gap ? d : gap;
    }
    return gap;
}

// Pixels of channels bytes compared; diff, when given, is RGB whatever channels is.
template <int channels>
FrameDifference compare_within(const unsigned char *a, const unsigned char *b, int width,
                               int height, const FrameTolerance *tolerance,
                               std::vector<unsigned char> *diff) {
    FrameDifference d;
    // Left and top start past the far edges, right and bottom at -1, so the first counted pixel
    // sets all four.
    d.left = width;
    d.top = height;
    // Resizes and clears the mask before a and b are read, so diff must not own either frame's
    // bytes.
    if (diff) diff->assign(3 * static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const size_t pixel = static_cast<size_t>(y) * static_cast<size_t>(width) + x;
            // The frames step by channels bytes but the mask by 3: pixel 5 of an RGBA frame is at
            // byte 20, its mask at byte 15.
            const size_t at = channels * pixel;
            // A gap equal to levels still passes: with levels 2, a gap of 2 is skipped and one of
            // 3 counts.
            if (channel_gap<channels>(a + at, b + at) <= tolerance->levels) continue;
            d.pixels++;
            d.left = x < d.left ? x : d.left;
            d.right = x > d.right ? x : d.right;
            d.top = y < d.top ? y : d.top;
            d.bottom = y > d.bottom ? y : d.bottom;
            if (diff) std::memset(diff->data() + 3 * pixel, 0xFF, 3);
        }
    }
    // With nothing counted, left and top would still hold width and height; this gives the empty
    // box of a default FrameDifference.
    if (d.pixels == 0) d.left = d.top = 0;
    return d;
}

// Three pictures side by side from pixels of channels bytes: the colour channels of each, then
// the shades of their gaps over all channels.
template <int channels>
void diff_picture(const unsigned char *golden, const unsigned char *frame, int width, int height,
                  const FrameTolerance *tolerance, std::vector<unsigned char> *picture) {
    // row is one panel's line in the picture, in_row a line of the input. Two RGBA pixels make
    // in_row 8 and row 6, so a picture line has 18 bytes and its right panel starts at byte 12.
    const size_t w = static_cast<size_t>(width), row = 3 * w, in_row = channels * w;
    picture->assign(3 * row * static_cast<size_t>(height), 0);
    for (size_t y = 0; y < static_cast<size_t>(height); y++) {
        unsigned char *out = picture->data() + 3 * row * y;
        const unsigned char *g = golden + in_row * y, *f = frame + in_row * y;
        // RGB input already has the panel's layout, so whole lines are copied; RGBA must drop each
        // fourth byte.
        if (channels == 3) {
            std::memcpy(out, g, row);
            std::memcpy(out + row, f, row);
        } else {
            for (size_t x = 0; x < w; x++) {
                std::memcpy(out + 3 * x, g + channels * x, 3);
                std::memcpy(out + row + 3 * x, f + channels * x, 3);
            }
        }
        for (size_t x = 0; x < w; x++) {
            const int gap = channel_gap<channels>(g + channels * x, f + channels * x);
            // With levels 2, gaps of 0, 2 and 3 give black, grey and white.
            const unsigned char shade = gap == 0 ? 0 : (gap <= tolerance->levels ? 0x80 : 0xFF);
            std::memset(out + 2 * row + 3 * x, shade, 3);
        }
    }
}

} // namespace

FrameDifference frame_compare_rgb_within(const unsigned char *a, const unsigned char *b, int width,
                                         int height, const FrameTolerance *tolerance,
                                         std::vector<unsigned char> *diff) {
    return compare_within<3>(a, b, width, height, tolerance, diff);
}

FrameDifference frame_compare_rgba_within(const unsigned char *a, const unsigned char *b, int width,
                                          int height, const FrameTolerance *tolerance,
                                          std::vector<unsigned char> *diff) {
    return compare_within<4>(a, b, width, height, tolerance, diff);
}

bool frame_difference_passes(const FrameDifference *difference, const FrameTolerance *tolerance) {
    // levels is not applied again here, so the difference must come from a comparison made with
    // the same tolerance. The bounding box plays no part.
    return difference->pixels <= tolerance->pixels;
}

void frame_diff_picture(const unsigned char *golden, const unsigned char *frame, int width,
                        int height, const FrameTolerance *tolerance,
                        std::vector<unsigned char> *picture) {
    diff_picture<3>(golden, frame, width, height, tolerance, picture);
}

void frame_diff_picture_rgba(const unsigned char *golden, const unsigned char *frame, int width,
                             int height, const FrameTolerance *tolerance,
                             std::vector<unsigned char> *picture) {
    diff_picture<4>(golden, frame, width, height, tolerance, picture);
}

} // namespace orrelin
