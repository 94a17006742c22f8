#pragma once

// Culling, part of a triangle's fate (raster/stages/corners.h): which way it faces.

#include "math/vec4.h"

namespace orrelin {

// Which way a triangle faces, from its clip-space corners (finite): 1 when they run
// counter-clockwise as the viewer sees the screen (the front), -1 when they run clockwise (the
// back), 0 when the eye sees them in line (no area). The sign is that of the determinant of the
// corners' (x, y, w), which is the sign of the on-screen area for corners in front of the eye and
// stays meaningful for a triangle that reaches behind it, so a triangle faces the same way
// whether it is drawn whole or cut.
int cull_facing(const Vec4 *c1, const Vec4 *c2, const Vec4 *c3);

// Whether culling (CULL_NONE, CULL_BACK or CULL_FRONT) drops the triangle: a triangle without a
// facing is never dropped, and any other value of culling drops nothing.
bool cull_drops(int culling, const Vec4 *c1, const Vec4 *c2, const Vec4 *c3);

} // namespace orrelin
