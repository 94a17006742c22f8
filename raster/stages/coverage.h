#pragma once

// Which pixels a trapezoid covers: its rows, and each row's columns. Every fill, the reference
// walk and the batched one, and every estimate of a fill's rows asks here.

#include <cstdint>

#include "math/convert.h"
#include "raster/device.h"

namespace orrelin {

// The rows from top to bottom on the device: first (at least 0) to end (at most the height), the
// rows whose centres lie strictly below top and on or above bottom.
inline void coverage_rows(const Device *device, float top, float bottom, int *first, int *end) {
    const int t = trunc_to_int(top + 0.5f);
    const int b = trunc_to_int(bottom + 0.5f);
    *first = t < 0 ? 0 : t;
    *end = b < device->height ? b : device->height;
}

// The columns of a row whose sides lie at left and right on the row's centre: column c is covered
// when left < c + 0.5 <= right. None when left >= right; else from coverage_first(left) on,
// coverage_count(first, right) of them (it may be 0, and the first may lie off the device).
inline bool coverage_none(float left, float right) {
    return left >= right;
}
inline int32_t coverage_first(float left) {
    return trunc_to_int(left + 0.5f);
}
inline int32_t coverage_count(int32_t first, float right) {
    return saturate_to_int(int64_t{trunc_to_int(right + 0.5f)} - first);
}

} // namespace orrelin
