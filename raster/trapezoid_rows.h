#pragma once

#include "math/convert.h"
#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// The rows a trapezoid covers on the device: first (at least 0) to end (at most the height), the
// rows whose centres lie strictly below top and on or above bottom.
inline void trapezoid_rows(const Device *device, const Trapezoid *trap, int *first, int *end) {
    const int top = trunc_to_int(trap->top + 0.5f);
    const int bottom = trunc_to_int(trap->bottom + 0.5f);
    *first = top < 0 ? 0 : top;
    *end = bottom < device->height ? bottom : device->height;
}

} // namespace orrelin
