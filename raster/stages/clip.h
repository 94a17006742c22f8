#pragma once

// 2. Clipping: a triangle cut at the near, far and guard planes, in clip space.

#include "math/vec4.h"
#include "pipeline/vertex.h"

namespace orrelin {

// Cutting triangles in homogeneous clip space, before the divide. Six planes, each kept where its
// distance is at least 0, in this order:
//   near z >= 0, far z <= w, and the guard planes x >= -G w, x <= G w, y >= -G w, y <= G w,
// with G = clip_guard. The guard band reaches half the viewport's size beyond each of its edges:
// inside it screen positions keep their precision and stay short enough for lines and for the
// fill's walk across hidden columns, so the sides of the view volume are not cut, only the guard
// planes well beyond them.
//
// Watertight: an edge crossing a plane is cut from its inside end towards its outside end,
// whichever triangle it belongs to and whatever that triangle's winding, and the planes come in
// one order, so two triangles sharing an edge cut it at the same points to the bit.
inline constexpr float clip_guard = 2.0f;

// Room for the corners of a cut triangle. Six planes leave a convex triangle at most nine; the
// rest is for a shape that rounding has bent inward by an ulp.
inline constexpr int clip_max_corners = 16;

// A polygon in clip space, its corners in order around it: each a Vertex whose pos is the
// clip-space position, with plain uv and colour (rhw is not read).
struct ClipPolygon {
    int count;
    Vertex corners[clip_max_corners];
};

// Cuts the triangle v1, v2, v3, whose clip-space positions c1, c2, c3 must be finite, at the six
// planes. Corners no plane moves keep their order and their bits; a cut corner gets position,
// uv and colour interpolated from the edge's inside end towards its outside end. Returns the
// number of corners left, out->count: 0 when nothing is left, at least 3 otherwise.
//
// The distances come from the positions scaled by 2^-64 when a component exceeds 2^64, so no
// difference or product overflows; scaling by a power of two changes no bit of a cut above the
// subnormal range. A corner that does not come back finite leaves nothing.
int clip_triangle(ClipPolygon *out, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                  const Vec4 *c1, const Vec4 *c2, const Vec4 *c3);

} // namespace orrelin
