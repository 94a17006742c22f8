#pragma once

// 1. Corners: a vertex carried through the transform, and what becomes of a triangle on three of
// them: dropped (outside the view volume, not finite, or culled), cut, or drawn whole on the
// screen. The one place these rules live, for single triangles and meshes alike.

#include <cmath>

#include "math/vec4.h"
#include "pipeline/transform.h"
#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/stages/cull.h"

namespace orrelin {

// A corner: its clip-space position, where it lies against the view volume, and, for a corner
// inside it, its screen corner.
enum : int {
    CORNER_CODE = 63,       // transform_clip_code of clip
    CORNER_NOT_FINITE = 64, // a component of clip is infinite or NaN
    CORNER_NO_SCREEN = 128, // inside, but 1 / w overflows: no finite screen position
};
struct Corner {
    Vertex screen; // set only for a corner inside: see corner_map
    Vec4 clip;     // transform_apply of the vertex's position
    int flags;     // CORNER_*: 0 for a corner inside the view volume with a screen position
};

// A NaN corner fails every comparison of the clip test and an infinite one can pass it; either
// would reach the set-up as garbage, so such a corner is flagged, and drops its triangles.
inline bool corner_finite(const Vec4 *c) {
    return std::isfinite(c->x) && std::isfinite(c->y) && std::isfinite(c->z) && std::isfinite(c->w);
}

// Carries v through the transform into out: its clip position and its flags, the screen corner
// not yet (corner_map).
inline void corner_clip(const Transform *ts, const Vertex *v, Corner *out) {
    transform_apply(ts, &out->clip, &v->pos);
    out->flags = transform_clip_code(&out->clip);
    if (!corner_finite(&out->clip)) out->flags |= CORNER_NOT_FINITE;
}

// A polygon corner's screen corner, as corner_map makes one with prepare: the vertex in with pos
// the screen position screen and the clip-space w of clip, uv, color and rhw as vertex_prepare
// leaves them when prepare is set.
// Prepared, the fields are vertex_prepare's products formed from in, not from a copy of it: a
// copy's fresh stores would stall the prepare's wide loads of them.
inline void corner_screen(Vertex *out, const Vertex *in, const Vec4 *screen, const Vec4 *clip,
                          bool prepare) {
    out->pos = *screen;
    out->pos.w = clip->w;
    if (!prepare) {
        out->uv = in->uv;
        out->color = in->color;
        out->rhw = in->rhw;
        return;
    }
    const float rhw = 1.0f / out->pos.w;
    out->uv = {in->uv.u * rhw, in->uv.v * rhw};
    out->color = {in->color.r * rhw, in->color.g * rhw, in->color.b * rhw, in->color.a * rhw};
    out->rhw = rhw;
}

// The screen corner of a corner inside (flags 0), or CORNER_NO_SCREEN: pos is the screen x, y,
// z / w and the clip-space w; with prepare (the mode fills), the rest of v with uv, color and rhw
// as vertex_prepare leaves them, and without it, nothing else, as lines read only pos.
inline void corner_map(const Transform *ts, const Vertex *v, Corner *out, bool prepare) {
    // A corner so near w = 0 that 1 / w overflows gets an infinite or NaN screen position even
    // though it passes the clip test; its edges would run across the whole int range.
    Vec4 screen;
    transform_to_screen(ts, &screen, &out->clip);
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        out->flags = CORNER_NO_SCREEN;
    } else if (prepare) {
        corner_screen(&out->screen, v, &screen, &out->clip, true);
    } else {
        out->screen.pos = screen;
        out->screen.pos.w = out->clip.w;
    }
}

// corner_clip, then corner_map for a corner inside. The values depend on v and the transform
// alone, so a corner shared by many triangles gets the very values each of them would compute.
inline void corner_make(const Transform *ts, const Vertex *v, Corner *out, bool prepare) {
    corner_clip(ts, v, out);
    if (out->flags == 0) corner_map(ts, v, out, prepare);
}

// What becomes of the triangle on corners a, b, c under the device's clipping and culling, once
// their screen corners are made where all three are inside. A corner that is not finite drops
// it; one outside the view volume drops it under CLIP_REJECT, and under CLIP_CUT so do all three
// beyond one plane; culling drops it by its facing (cull_drops), whole or cut alike; a corner
// inside without a screen position drops it.
enum TriangleFate : int { TRIANGLE_DROPPED, TRIANGLE_WHOLE, TRIANGLE_CUT };
inline TriangleFate corners_fate(const Device *device, const Corner *a, const Corner *b,
                                 const Corner *c) {
    const int any = a->flags | b->flags | c->flags;
    const bool culls = device->culling != CULL_NONE;
    if (any & (CORNER_CODE | CORNER_NOT_FINITE)) {
        // Not wholly inside: only a cut can draw it, and only what lies within every plane.
        if (device->clipping != CLIP_CUT || (any & CORNER_NOT_FINITE)) return TRIANGLE_DROPPED;
        if ((a->flags & b->flags & c->flags & CORNER_CODE) != 0) return TRIANGLE_DROPPED;
        if (culls && cull_drops(device->culling, &a->clip, &b->clip, &c->clip))
            return TRIANGLE_DROPPED;
        return TRIANGLE_CUT;
    }
    // Wholly inside: drawn whole, whatever the clipping.
    if (culls && cull_drops(device->culling, &a->clip, &b->clip, &c->clip)) return TRIANGLE_DROPPED;
    return any & CORNER_NO_SCREEN ? TRIANGLE_DROPPED : TRIANGLE_WHOLE;
}

} // namespace orrelin
