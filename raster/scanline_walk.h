#pragma once

#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// The trapezoid's rows among rows[0] .. rows[1] - 1, each through trapezoid_edges_at,
// trapezoid_scanline and device_fill_scanline: the fill every faster path is measured against.
// It walks a copy, so the trapezoid's cur fields are left alone and threads may share it.
void scanline_walk_trapezoid(Device *device, const Trapezoid *trap, const int rows[2]);

} // namespace orrelin
