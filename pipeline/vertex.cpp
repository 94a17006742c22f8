#include "pipeline/vertex.h"

#include "math/scalar.h"

namespace orrelin {

void vertex_prepare(Vertex *v) {
    float r = 1.0f / v->pos.w;
    v->rhw = r;
    v->uv.u *= r;
    v->uv.v *= r;
    v->color.r *= r;
    v->color.g *= r;
    v->color.b *= r;
    v->color.a *= r;
}

void vertex_lerp(Vertex *out, const Vertex *a, const Vertex *b, float t) {
    vec4_lerp(&out->pos, &a->pos, &b->pos, t);
    out->uv.u = lerp(a->uv.u, b->uv.u, t);
    out->uv.v = lerp(a->uv.v, b->uv.v, t);
    out->color.r = lerp(a->color.r, b->color.r, t);
    out->color.g = lerp(a->color.g, b->color.g, t);
    out->color.b = lerp(a->color.b, b->color.b, t);
    out->color.a = lerp(a->color.a, b->color.a, t);
    out->rhw = lerp(a->rhw, b->rhw, t);
}

void vertex_step(Vertex *out, const Vertex *a, const Vertex *b, float divisor) {
    float inv = 1.0f / divisor;
    out->pos.x = (b->pos.x - a->pos.x) * inv;
    out->pos.y = (b->pos.y - a->pos.y) * inv;
    out->pos.z = (b->pos.z - a->pos.z) * inv;
    out->pos.w = (b->pos.w - a->pos.w) * inv;
    out->uv.u = (b->uv.u - a->uv.u) * inv;
    out->uv.v = (b->uv.v - a->uv.v) * inv;
    out->color.r = (b->color.r - a->color.r) * inv;
    out->color.g = (b->color.g - a->color.g) * inv;
    out->color.b = (b->color.b - a->color.b) * inv;
    out->color.a = (b->color.a - a->color.a) * inv;
    out->rhw = (b->rhw - a->rhw) * inv;
}

void vertex_add(Vertex *acc, const Vertex *step) {
    acc->pos.x += step->pos.x;
    acc->pos.y += step->pos.y;
    acc->pos.z += step->pos.z;
    acc->pos.w += step->pos.w;
    acc->uv.u += step->uv.u;
    acc->uv.v += step->uv.v;
    acc->color.r += step->color.r;
    acc->color.g += step->color.g;
    acc->color.b += step->color.b;
    acc->color.a += step->color.a;
    acc->rhw += step->rhw;
}

} // namespace orrelin
