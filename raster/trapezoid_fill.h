#pragma once

#include "raster/device.h"
#include "raster/span_kernels.h"
#include "raster/trapezoid.h"

// device_fill_trapezoid's batched paths, one per fill kind. Each gives, bit for bit, the frame
// and depth values of the plain row walk (trapezoid_edges_at, trapezoid_scanline and
// device_fill_scanline for every row) and leaves the sides' cur fields as it does.

// Where the bound texture's texels are: flat (base[y * pitch + x]) when every row starts the same
// whole number of texels after the one before and the furthest index fits an int32, as
// device_set_texture lays them out; otherwise through the row table. It reads the whole row
// table, so a caller drawing several trapezoids with one texture asks once.
TexelSource trapezoid_texels(const Device *device);

// Texels for every pixel that passes the depth test, through kernels; texels describes the bound
// texture.
void trapezoid_fill_texture(Device *device, Trapezoid *trap, const SpanKernels *kernels,
                            const TexelSource *texels);

// The vertex colour for every pixel that passes the depth test, through kernels.
void trapezoid_fill_color(Device *device, Trapezoid *trap, const SpanKernels *kernels);

// Depth only.
void trapezoid_fill_depth(Device *device, Trapezoid *trap);
