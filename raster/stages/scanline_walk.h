#pragma once

// The reference fill of a trapezoid, row by row through the public per-row functions.

#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// device_fill_scanline with the rates down of the span's triangle, which a minified pixel's
// footprint reads (device_fill_scanline itself passes zero rates).
void fill_scanline_rates(Device *device, Scanline *scanline, const TexelRates *down);

// The trapezoid's rows among rows[0] .. rows[1] - 1, each through trapezoid_edges_at,
// trapezoid_scanline and fill_scanline_rates with the sides' rates down: the fill every faster
// path is measured against.
// It walks a Trapezoid of its own, so threads may share the sides.
void scanline_walk_trapezoid(Device *device, const TrapezoidSides *sides, const int rows[2]);

} // namespace orrelin
