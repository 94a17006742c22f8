// Culling: which way a triangle faces, from the sign of its clip-space determinant.
#include "raster/stages/cull.h"

#include <cmath>

#include "raster/device.h"

namespace orrelin {

namespace {

// The part of a corner the facing reads.
struct Row {
    float x, y, w;
};

float magnitude(const Vec4 *c) {
    const float ax = std::fabs(c->x), ay = std::fabs(c->y), aw = std::fabs(c->w);
    const float m = ax > ay ? ax : ay;
    return m > aw ? m : aw;
}

// A corner's (x, y, w), scaled by a power of two when it is so large or so small that products of
// three components could overflow or vanish. Scaling a row by a positive factor scales the
// determinant by it, so the sign stays; for rows in the plain range nothing is multiplied at all.
Row row_of(const Vec4 *c) {
    const float m = magnitude(c);
    if (m == 0.0f || (m >= 0x1p-40f && m <= 0x1p40f)) return {c->x, c->y, c->w};
    int e;
    std::frexp(m, &e); // m = f * 2^e with f in [0.5, 1)
    return {std::ldexp(c->x, -e), std::ldexp(c->y, -e), std::ldexp(c->w, -e)};
}

} // namespace

int cull_facing(const Vec4 *c1, const Vec4 *c2, const Vec4 *c3) {
    const Row a = row_of(c1), b = row_of(c2), c = row_of(c3);
    const float det = a.x * (b.y * c.w - b.w * c.y) + b.x * (c.y * a.w - c.w * a.y) +
                      c.x * (a.y * b.w - a.w * b.y);
    return det > 0.0f ? 1 : (det < 0.0f ? -1 : 0);
}

bool cull_drops(int culling, const Vec4 *c1, const Vec4 *c2, const Vec4 *c3) {
    if (culling == CULL_BACK) return cull_facing(c1, c2, c3) < 0;
    if (culling == CULL_FRONT) return cull_facing(c1, c2, c3) > 0;
    return false; // CULL_NONE, and any value written into the field that is no choice
}

} // namespace orrelin
