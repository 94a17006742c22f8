#pragma once

#include "../math/mat4.h"

namespace orrelin {

// World, view and projection of the camera model with their cached product.
// Invariant: combined == (world x view) x projection as of the last transform_update; whoever
// changes a matrix calls transform_update before the next point is transformed.
struct Transform {
    Mat4 world;
    Mat4 view;
    Mat4 projection;
    Mat4 combined;
    float viewport_w;
    float viewport_h;
};

// Identity world and view, a quarter-turn vertical field of view with near 1 and far 500, and the
// viewport size; combined then equals projection.
void transform_init(Transform *ts, int width, int height);

// combined = (world x view) x projection.
void transform_update(Transform *ts);

// out = v x combined; out may be v.
void transform_apply(const Transform *ts, Vec4 *out, const Vec4 *v);

// Outside code of a clip-space point: near 1, far 2, left 4, right 8, bottom 16, top 32; each bit a
// strict comparison with the point's own w, so points on a plane are inside (code 0).
int transform_clip_code(const Vec4 *v);

// Perspective divide and viewport mapping: x to the right, y down from the top row, z = z / w,
// w = 1. Clip (-1, 1, 0, 1) lands on (0, 0), (1, -1, 1, 1) on (viewport_w, viewport_h). Out may be
// v.
void transform_to_screen(const Transform *ts, Vec4 *out, const Vec4 *v);

} // namespace orrelin
