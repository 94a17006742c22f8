// Clipping: a triangle cut at the six planes in clip space, before the divide.
#include "raster/stages/clip.h"

#include <cmath>

#include "math/scalar.h"

namespace orrelin {

namespace {

constexpr int plane_count = 6;

// Beyond this a component is scaled before distances are taken: differences and the products
// by the guard factor then stay far below the float range.
constexpr float scale_limit = 0x1p64f;

// The signed distance of a scaled position from plane k, in the order of clip.h.
float plane_distance(int k, const Vec4 *p) {
    switch (k) {
    case 0:
        return p->z;
    case 1:
        return p->w - p->z;
    case 2:
        return p->x + clip_guard * p->w;
    case 3:
        return clip_guard * p->w - p->x;
    case 4:
        return p->y + clip_guard * p->w;
    default:
        return clip_guard * p->w - p->y;
    }
}

Vec4 scaled(const Vec4 *p, float s) {
    return {p->x * s, p->y * s, p->z * s, p->w * s};
}

// The corner where the edge from in (distance d_in > 0) to out (d_out < 0) meets the plane, t of
// the way from in: position in the scaled space, then back; uv and colour plainly.
void cut_edge(Vertex *corner, const Vertex *in, const Vertex *out, float d_in, float d_out, float s,
              float unscale) {
    const float t = d_in / (d_in - d_out);
    const Vec4 a = scaled(&in->pos, s), b = scaled(&out->pos, s);
    corner->pos.x = lerp(a.x, b.x, t) * unscale;
    corner->pos.y = lerp(a.y, b.y, t) * unscale;
    corner->pos.z = lerp(a.z, b.z, t) * unscale;
    corner->pos.w = lerp(a.w, b.w, t) * unscale;
    corner->uv.u = lerp(in->uv.u, out->uv.u, t);
    corner->uv.v = lerp(in->uv.v, out->uv.v, t);
    corner->color.r = lerp(in->color.r, out->color.r, t);
    corner->color.g = lerp(in->color.g, out->color.g, t);
    corner->color.b = lerp(in->color.b, out->color.b, t);
    corner->color.a = lerp(in->color.a, out->color.a, t);
    corner->rhw = in->rhw;
}

bool finite_position(const Vec4 *p) {
    return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z) && std::isfinite(p->w);
}

// The polygon from cutting poly at the plane whose distances from its corners are d, into out;
// false when it would not fit.
bool cut_plane(ClipPolygon *out, const ClipPolygon *poly, const float *d, float s, float unscale) {
    const int n = poly->count;
    out->count = 0;
    for (int i = 0; i < n; i++) {
        const int j = i + 1 < n ? i + 1 : 0;
        const Vertex *a = &poly->corners[i], *b = &poly->corners[j];
        const float da = d[i], db = d[j];
        // A corner on the plane stays, and an edge is cut only where it passes from one side
        // strictly to the other, so no corner is made twice.
        const bool cut = (da > 0.0f && db < 0.0f) || (da < 0.0f && db > 0.0f);
        if (out->count + (da >= 0.0f) + cut > clip_max_corners) return false;
        if (da >= 0.0f) out->corners[out->count++] = *a;
        if (cut) {
            Vertex *corner = &out->corners[out->count++];
            if (da > 0.0f)
                cut_edge(corner, a, b, da, db, s, unscale);
            else
                cut_edge(corner, b, a, db, da, s, unscale);
        }
    }
    return true;
}

} // namespace

int clip_triangle(ClipPolygon *out, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                  const Vec4 *c1, const Vec4 *c2, const Vec4 *c3) {
    const Vec4 *c[3] = {c1, c2, c3};
    float largest = 0.0f;
    for (const Vec4 *p : c) {
        const float m[4] = {std::fabs(p->x), std::fabs(p->y), std::fabs(p->z), std::fabs(p->w)};
        for (float v : m) largest = v > largest ? v : largest;
    }
    const bool huge = largest > scale_limit;
    const float s = huge ? 0x1p-64f : 1.0f, unscale = huge ? 0x1p64f : 1.0f;

    // Two buffers, cut into each other in turn.
    ClipPolygon other;
    ClipPolygon *cur = out, *next = &other;
    const Vertex *v[3] = {v1, v2, v3};
    cur->count = 3;
    for (int i = 0; i < 3; i++) {
        cur->corners[i] = *v[i];
        cur->corners[i].pos = *c[i];
    }

    for (int k = 0; k < plane_count; k++) {
        float d[clip_max_corners];
        bool all_inside = true;
        for (int i = 0; i < cur->count; i++) {
            const Vec4 p = scaled(&cur->corners[i].pos, s);
            d[i] = plane_distance(k, &p);
            all_inside = all_inside && d[i] >= 0.0f;
        }
        if (all_inside) continue; // the plane would give the same polygon back
        if (!cut_plane(next, cur, d, s, unscale) || next->count < 3) {
            out->count = 0;
            return 0;
        }
        ClipPolygon *done = cur;
        cur = next;
        next = done;
    }
    if (cur != out) *out = *cur;
    for (int i = 0; i < out->count; i++)
        if (!finite_position(&out->corners[i].pos)) out->count = 0;
    return out->count;
}

} // namespace orrelin
