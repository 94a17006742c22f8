#pragma once

// 2. Clipping: a triangle that reaches outside the view volume, cut and drawn as a polygon.

#include "math/vec4.h"
#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/stages/fill_plan.h"

namespace orrelin {

// Draws a triangle whose fate is TRIANGLE_CUT (raster/stages/corners.h), with the clip-space
// positions c1, c2, c3 of v1, v2, v3: cut (raster/stages/clip.h), its polygon filled as a fan from
// its first corner and outlined along its boundary in foreground. The whole polygon is dropped
// when a corner would have no finite 1 / w or screen position, or one far beyond the guard band
// (which only rounding in a degenerate cut can give). Drawn within the scope.
void clip_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                        const Vec4 *c1, const Vec4 *c2, const Vec4 *c3, const DrawScope *scope);

} // namespace orrelin
