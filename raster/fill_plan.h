#pragma once

#include "raster/device.h"
#include "raster/span_kernels.h"
#include "raster/trapezoid.h"

namespace orrelin {

// Fills count trapezoids, in order, on the device's threads where the work is worth it: every
// row sees the trapezoids in the order given, whichever thread draws it, so every thread count
// draws the same bits. The trapezoids are not written.
void fill_plan_trapezoids(Device *device, const Trapezoid *traps, int count);

// Whether a fill of the rows from top to bottom can be worth the device's threads: false without
// workers, or when it has too few rows to bring two threads a share.
bool fill_may_split(const Device *device, float top, float bottom);

// How a device fills now: its kernels (null for the reference walk) and the bound texture as
// they read it. Found once per draw call; valid while the device's fill, mode and texture stay.
struct FillWay {
    const SpanKernels *kernels;
    TexelSource texels;
};
FillWay fill_way(const Device *device);

// Fills count trapezoids, in order, on the rows among rows[0] .. rows[1] - 1, on the caller's
// thread alone: the bits fill_plan_trapezoids gives those rows.
void fill_sides_rows(Device *device, const FillWay *way, const TrapezoidSides *sides, int count,
                     const int rows[2]);

} // namespace orrelin
