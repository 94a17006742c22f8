/*
 * Computes sums, products, blends and lengths over x, y and z of vectors held by the caller, with
 * w set to 1 in every result written through out.
 */
#include "math/vec4.h"

#include <cmath>

#include "math/scalar.h"

namespace orrelin {

float vec4_length(const Vec4 *v) {
    float sq = v->x * v->x + v->y * v->y + v->z * v->z;
    // The squares are summed in float, so a component beyond about 1.8e19 already gives infinity
    // here; the double root cannot bring it back.
    return static_cast<float>(std::sqrt(static_cast<double>(sq)));
}

float vec4_dot(const Vec4 *a, const Vec4 *b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

void vec4_add(Vec4 *out, const Vec4 *a, const Vec4 *b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
    out->w = 1.0f;
}

void vec4_sub(Vec4 *out, const Vec4 *a, const Vec4 *b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
    out->w = 1.0f;
}

void vec4_cross(Vec4 *out, const Vec4 *a, const Vec4 *b) {
    // All three results are formed before any store, so out may alias a or b.
    float cx = a->y * b->z - a->z * b->y;
    float cy = a->z * b->x - a->x * b->z;
    float cz = a->x * b->y - a->y * b->x;
    out->x = cx;
    out->y = cy;
    out->z = cz;
    out->w = 1.0f;
}

void vec4_lerp(Vec4 *out, const Vec4 *a, const Vec4 *b, float t) {
    out->x = lerp(a->x, b->x, t);
    out->y = lerp(a->y, b->y, t);
    out->z = lerp(a->z, b->z, t);
    out->w = 1.0f;
}

void vec4_normalize(Vec4 *v) {
    float length = vec4_length(v);
    // Components near 1e-30 also end here, since their squares underflow to 0 in float.
    if (length == 0.0f) return;
    float r = 1.0f / length;
    v->x *= r;
    v->y *= r;
    v->z *= r;
}

} // namespace orrelin
