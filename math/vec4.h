#pragma once

namespace orrelin {

// A point (w = 1), a direction (w ignored), a clip-space or a screen position.
struct Vec4 {
    float x, y, z, w;
};

// The three-component operations read only x, y, z of their inputs. Every operation that writes
// through out gives the right result when out is also one of its inputs.

float vec4_length(const Vec4 *v);                                 // sqrt((x*x + y*y) + z*z)
float vec4_dot(const Vec4 *a, const Vec4 *b);                     // (ax*bx + ay*by) + az*bz
void vec4_add(Vec4 *out, const Vec4 *a, const Vec4 *b);           // a + b, w = 1
void vec4_sub(Vec4 *out, const Vec4 *a, const Vec4 *b);           // a - b, w = 1
void vec4_cross(Vec4 *out, const Vec4 *a, const Vec4 *b);         // a x b, w = 1
void vec4_lerp(Vec4 *out, const Vec4 *a, const Vec4 *b, float t); // per component, w = 1

// Scales x, y, z to unit length by multiplying with 1 / length; a vector whose computed length is
// exactly 0 is left as it is. w is never touched.
void vec4_normalize(Vec4 *v);

} // namespace orrelin
