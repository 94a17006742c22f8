#pragma once

#include "math/vec4.h"
#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/triangle_draw.h"

namespace orrelin {

// Draws under CLIP_CUT a triangle that is not wholly inside the view volume, with the clip-space
// positions c1, c2, c3 of v1, v2, v3: dropped when a corner is not finite, when all three lie
// beyond one plane of the view volume, or when culling drops it; otherwise cut (clip.h), its
// polygon filled as a fan from its first corner and outlined along its boundary in foreground.
// The whole polygon is dropped when a corner would have no finite 1 / w or screen position, or
// one far beyond the guard band (which only rounding in a degenerate cut can give).
// Drawn within the scope (triangle_draw.h).
void clip_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                        const Vec4 *c1, const Vec4 *c2, const Vec4 *c3, const DrawScope *scope);

} // namespace orrelin
