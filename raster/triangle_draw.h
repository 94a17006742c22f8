#pragma once

#include "math/vec4.h"
#include "pipeline/vertex.h"
#include "raster/device.h"

namespace orrelin {

// The part of device_draw_triangle after the transform: c1, c2, c3 are the clip-space positions
// of v1, v2, v3 (transform_apply of each pos), and the vertices give the attributes. Every way of
// drawing triangles ends here, so they all draw the same bits.
void triangle_draw_clipped(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                           const Vec4 *c1, const Vec4 *c2, const Vec4 *c3);

} // namespace orrelin
