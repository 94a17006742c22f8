#pragma once

#include "math/convert.h"
#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// The rows a trapezoid from top to bottom covers on the device: first (at least 0) to end (at
// most the height), the rows whose centres lie strictly below top and on or above bottom.
inline void trapezoid_rows_between(const Device *device, float top, float bottom, int *first,
                                   int *end) {
    const int t = trunc_to_int(top + 0.5f);
    const int b = trunc_to_int(bottom + 0.5f);
    *first = t < 0 ? 0 : t;
    *end = b < device->height ? b : device->height;
}

inline void trapezoid_rows(const Device *device, const Trapezoid *trap, int *first, int *end) {
    trapezoid_rows_between(device, trap->top, trap->bottom, first, end);
}

} // namespace orrelin
