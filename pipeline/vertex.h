#pragma once

#include "../math/vec4.h"

namespace orrelin {

struct TexCoord {
    float u, v; // 0 is the first texel column / row, 1 the last
};

struct Color {
    float r, g, b; // nominally 0 to 1; 1 becomes 255
    // Opacity, 0 to 1 as r, g, b: read only under MODE_ALPHA, by the alpha test and blending
    // (raster/device.h). Left out of a brace list, as in {r, g, b}, it is 1: opaque.
    float a = 1.0f;
};

// Everything interpolated across a triangle. Once prepared, uv and color hold value * rhw, so all
// eleven floats interpolate linearly in screen space. The same record is a span's per-pixel step.
struct Vertex {
    Vec4 pos;
    TexCoord uv;
    Color color;
    float rhw;
};

// rhw = 1 / pos.w (one division), then u, v, r, g, b, a multiplied by it; pos is unchanged.
void vertex_prepare(Vertex *v);

// out = a + (b - a) * t field by field (t not clamped); out.pos.w = 1.
void vertex_lerp(Vertex *out, const Vertex *a, const Vertex *b, float t);

// out = (b - a) * (1 / divisor) for all eleven fields: one reciprocal, then a multiply per field.
void vertex_step(Vertex *out, const Vertex *a, const Vertex *b, float divisor);

// acc += step for all eleven fields; the fill's values are this running sum, not start + k * step.
void vertex_add(Vertex *acc, const Vertex *step);

} // namespace orrelin
