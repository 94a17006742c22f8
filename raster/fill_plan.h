#pragma once

#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// Fills count trapezoids, in order, on the device's threads where the work is worth it: every
// row sees the trapezoids in the order given, whichever thread draws it, so every thread count
// draws the same bits. The trapezoids are not written.
void fill_plan_trapezoids(Device *device, const Trapezoid *traps, int count);

// Fills count trapezoids, in order, on the rows among rows[0] .. rows[1] - 1, on the caller's
// thread alone: the bits fill_plan_trapezoids gives those rows.
void fill_sides_rows(Device *device, const TrapezoidSides *sides, int count, const int rows[2]);

} // namespace orrelin
