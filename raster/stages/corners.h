#pragma once

// 1. Corners: a vertex carried through the transform, and what becomes of a triangle on three of
// them: dropped (outside the view volume, not finite, or culled), cut, or drawn whole on the
// screen. The one place these rules live, for single triangles and meshes alike.

#include "math/vec4.h"
#include "pipeline/vertex.h"
#include "raster/device.h"

namespace orrelin {

// A corner: its clip-space position, where it lies against the view volume, and, for a corner
// inside it, its screen corner.
enum : int {
    CORNER_CODE = 63,       // transform_clip_code of clip
    CORNER_NOT_FINITE = 64, // a component of clip is infinite or NaN
    CORNER_NO_SCREEN = 128, // inside, but 1 / w overflows: no finite screen position
};
struct Corner {
    Vertex screen; // set only for a corner inside: see corner_make
    Vec4 clip;     // transform_apply of the vertex's position
    int flags;     // CORNER_*: 0 for a corner inside the view volume with a screen position
};

// Carries v through the transform into out. A corner inside gets its screen corner: pos is the
// screen x, y, z / w and the clip-space w; when prepare is set (the mode fills), uv, color and
// rhw as vertex_prepare leaves them. The values depend on v and the transform alone, so a corner
// shared by many triangles gets the very values each of them would compute.
void corner_make(const Transform *ts, const Vertex *v, Corner *out, bool prepare);

// A polygon corner's screen corner, as corner_make makes one from the corner's clip position clip
// and its screen position screen.
void corner_screen(Vertex *out, const Vertex *in, const Vec4 *screen, const Vec4 *clip,
                   bool prepare);

// What becomes of the triangle on corners a, b, c under the device's clipping and culling.
// A corner that is not finite drops it; one outside the view volume drops it under CLIP_REJECT,
// and under CLIP_CUT so do all three beyond one plane; culling drops it by its facing
// (cull_drops), whole or cut alike; a corner inside without a screen position drops it.
enum TriangleFate : int { TRIANGLE_DROPPED, TRIANGLE_WHOLE, TRIANGLE_CUT };
TriangleFate corners_fate(const Device *device, const Corner *a, const Corner *b, const Corner *c);

} // namespace orrelin
