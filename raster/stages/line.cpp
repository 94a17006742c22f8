// Lines: the integer walk of device_line, on the whole device or on a band of rows.
#include <cstdint>
#include <utility>

#include "raster/device.h"
#include "raster/stages/line_rows.h"

namespace orrelin {

namespace {

// The walk runs in 64-bit so that no end points make it overflow: an exact diagonal ending at
// INT32_MAX still steps one pixel past it. Such a pixel lies off every device, so it is dropped
// by the same bounds test device_plot makes. The device's size and rows are held here, not read
// through the device after every store (a pixel store may alias its int fields).
struct Plotter {
    uint32_t *const *rows;
    int64_t width, height;
    uint32_t color;
    void operator()(int64_t x, int64_t y) const {
        if (x >= 0 && x < width && y >= 0 && y < height) rows[y][x] = color;
    }
};

// The same, keeping to the rows first_row .. end_row - 1 (on the device).
struct RowsPlotter {
    uint32_t *const *rows;
    int64_t width, first_row, end_row;
    uint32_t color;
    void operator()(int64_t x, int64_t y) const {
        if (x >= 0 && x < width && y >= first_row && y < end_row) rows[y][x] = color;
    }
};

// The walk of a line through plot, end points included; end(x, y) sets the last pixel.
template <typename Plot, typename End>
inline void walk_line(int x1, int y1, int x2, int y2, const Plot &plot, const End &end) {

    if (x1 == x2 && y1 == y2) {
        end(x1, y1);
        return;
    }
    if (x1 == x2) {
        int64_t s = y1 <= y2 ? 1 : -1;
        for (int64_t y = y1; y != y2; y += s) plot(x1, y);
        end(x2, y2);
        return;
    }
    if (y1 == y2) {
        int64_t s = x1 <= x2 ? 1 : -1;
        for (int64_t x = x1; x != x2; x += s) plot(x, y1);
        end(x2, y2);
        return;
    }

    int64_t dx = x2 > x1 ? int64_t{x2} - x1 : int64_t{x1} - x2;
    int64_t dy = y2 > y1 ? int64_t{y2} - y1 : int64_t{y1} - y2;
    int64_t e = 0;
    if (dx >= dy) {
        // Walk from the left point; each minor step is an extra pixel in the same column.
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int64_t s = y2 >= y1 ? 1 : -1;
        for (int64_t x = x1, y = y1; x <= x2; x++) {
            plot(x, y);
            e += dy;
            if (e >= dx) {
                e -= dx;
                y += s;
                plot(x, y);
            }
        }
    } else {
        // Walk from the upper point; each minor step is an extra pixel in the same row.
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        int64_t s = x2 >= x1 ? 1 : -1;
        for (int64_t x = x1, y = y1; y <= y2; y++) {
            plot(x, y);
            e += dx;
            if (e >= dy) {
                e -= dy;
                x += s;
                plot(x, y);
            }
        }
    }
    end(x2, y2);
}

} // namespace

void device_line(Device *device, int x1, int y1, int x2, int y2, uint32_t color) {
    const Plotter plot{device->frame_rows, device->width, device->height, color};
    walk_line(x1, y1, x2, y2, plot, [&](int x, int y) { device_plot(device, x, y, color); });
}

void line_draw_rows(Device *device, int x1, int y1, int x2, int y2, uint32_t color,
                    const int rows[2]) {
    const int first = rows[0] > 0 ? rows[0] : 0;
    const int end = rows[1] < device->height ? rows[1] : device->height;
    // Both ends more than a row above the rows, or below them: no pixel of the line is among
    // them (an exact diagonal's walk ends one row past its end point).
    const int64_t low = y1 < y2 ? y1 : y2, high = y1 < y2 ? y2 : y1;
    if (high + 1 < first || low - 1 >= end) return;
    const RowsPlotter plot{device->frame_rows, device->width, first, end, color};
    walk_line(x1, y1, x2, y2, plot, plot);
}

} // namespace orrelin
