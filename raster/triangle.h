#pragma once

#include "../pipeline/vertex.h"
#include "device.h"
#include "trapezoid.h"

// Carries three model-space vertices through the device's transform and draws them under the
// device's mode: the fill first (depth-tested, textured or vertex colour), then the edges in
// foreground. A triangle with any corner outside the view volume, or not finite, is dropped
// whole. The vertices are not modified.
void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3);

// Fills the rows whose centres lie strictly below top and on or above bottom, clipped to the
// device. The sides' cur fields are overwritten.
void device_fill_trapezoid(Device *device, Trapezoid *trap);

// Fills one span of row scanline->y, which must lie on the device. A pixel passes the depth test
// when its rhw is at least the stored one; the attributes step across hidden columns too, and
// scanline->start is left advanced.
void device_fill_scanline(Device *device, Scanline *scanline);
