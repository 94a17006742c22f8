// Corners through the transform, and a triangle's fate: dropped, cut or drawn whole.
#include "raster/stages/corners.h"

#include <cmath>

#include "raster/stages/cull.h"

namespace orrelin {

namespace {

// A NaN corner fails every comparison of the clip test and an infinite one can pass it; either
// would reach the set-up as garbage, so such a corner counts as outside and drops its triangles.
bool finite(const Vec4 *c) {
    return std::isfinite(c->x) && std::isfinite(c->y) && std::isfinite(c->z) && std::isfinite(c->w);
}

} // namespace

void corner_screen(Vertex *out, const Vertex *in, const Vec4 *screen, const Vec4 *clip,
                   bool prepare) {
    *out = *in;
    out->pos = *screen;
    out->pos.w = clip->w;
    if (prepare) vertex_prepare(out);
}

void corner_make(const Transform *ts, const Vertex *v, Corner *out, bool prepare) {
    transform_apply(ts, &out->clip, &v->pos);
    out->flags = transform_clip_code(&out->clip);
    if (!finite(&out->clip)) out->flags |= CORNER_NOT_FINITE;
    if (out->flags != 0) return;
    // A corner so near w = 0 that 1 / w overflows gets an infinite or NaN screen position even
    // though it passes the clip test; its edges would run across the whole int range.
    Vec4 screen;
    transform_to_screen(ts, &screen, &out->clip);
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        out->flags = CORNER_NO_SCREEN;
        return;
    }
    corner_screen(&out->screen, v, &screen, &out->clip, prepare);
}

TriangleFate corners_fate(const Device *device, const Corner *a, const Corner *b, const Corner *c) {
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
