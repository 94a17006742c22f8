#pragma once

// The reference fill of a trapezoid, row by row through the public per-row functions.

#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// The trapezoid's rows among rows[0] .. rows[1] - 1, each through trapezoid_edges_at,
// trapezoid_scanline and device_fill_scanline: the fill every faster path is measured against.
// It walks a Trapezoid of its own, so threads may share the sides.
void scanline_walk_trapezoid(Device *device, const TrapezoidSides *sides, const int rows[2]);

} // namespace orrelin
