#pragma once

#include "vec4.h"

namespace orrelin {

// Row-major 4 x 4 matrix. Vectors are row vectors multiplied on the left, v' = v x M, so a
// translation stands in the last row and A x B applies A first:
//   (0, 0, 0, 1) x translation(1, 0, 0) x scaling(2, 2, 2) = (2, 0, 0, 1).
struct Mat4 {
    float m[4][4];
};

// Every operation that writes through out (m for the builders) is correct when out is also one
// of its inputs. Sums of products run in index order.

void mat4_add(Mat4 *out, const Mat4 *a, const Mat4 *b);
void mat4_sub(Mat4 *out, const Mat4 *a, const Mat4 *b);
void mat4_mul(Mat4 *out, const Mat4 *a, const Mat4 *b); // a x b
void mat4_scale(Mat4 *out, const Mat4 *a, float f);
void mat4_apply(Vec4 *out, const Vec4 *v, const Mat4 *m); // v x m, all four components

void mat4_identity(Mat4 *m);
void mat4_zero(Mat4 *m);
void mat4_translation(Mat4 *m, float x, float y, float z);
void mat4_scaling(Mat4 *m, float x, float y, float z);

// Rotation by theta radians about the axis (x, y, z) through the origin, right-handed; the axis
// need not be of unit length, and the zero axis gives the identity.
void mat4_rotation(Mat4 *m, float x, float y, float z, float theta);

// Left-handed view matrix: the camera at eye looks along +z at at, with up giving +y.
// Eye (3, 0, 0), at the origin and up (0, 0, 1) give the rows
// (0, 0, -1, 0), (-1, 0, 0, 0), (0, 1, 0, 0), (-0, -0, 3, 1).
void mat4_look_at(Mat4 *m, const Vec4 *eye, const Vec4 *at, const Vec4 *up);

// Projection to clip space with w = view depth and z / w from 0 at zn to 1 at zf.
void mat4_perspective(Mat4 *m, float fovy, float aspect, float zn, float zf);

} // namespace orrelin
