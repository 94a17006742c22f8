#pragma once

#include "raster/device.h"
#include "raster/trapezoid.h"

// device_fill_trapezoid's fast paths, one per fill kind. Each gives, bit for bit, the frame and
// depth values of the plain row walk (trapezoid_edges_at, trapezoid_scanline and
// device_fill_scanline for every row) and leaves the sides' cur fields as it does.

// Texels for every pixel that passes the depth test; the bound texture has at least one texel.
void trapezoid_fill_texture(Device *device, Trapezoid *trap);

// The vertex colour for every pixel that passes the depth test.
void trapezoid_fill_color(Device *device, Trapezoid *trap);

// Depth only.
void trapezoid_fill_depth(Device *device, Trapezoid *trap);
