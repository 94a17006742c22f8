/*
 * Computes 4 x 4 float matrices: element-wise arithmetic, products, and builders for transforms, a
 * camera view and a projection. The translation and scaling builders start from mat4_identity,
 * which itself starts from mat4_zero, while the rotation and view builders write all sixteen
 * elements themselves. Nothing is kept between calls; results go only to the caller's matrix or
 * vector.
 */
#include "math/mat4.h"

#include <cmath>

namespace orrelin {

void mat4_add(Mat4 *out, const Mat4 *a, const Mat4 *b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) out->m[r][c] = a->m[r][c] + b->m[r][c];
}

void mat4_sub(Mat4 *out, const Mat4 *a, const Mat4 *b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) out->m[r][c] = a->m[r][c] - b->m[r][c];
}

void mat4_scale(Mat4 *out, const Mat4 *a, float f) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) out->m[r][c] = a->m[r][c] * f;
}

void mat4_mul(Mat4 *out, const Mat4 *a, const Mat4 *b) {
    // The product goes to a temporary first, so out may be a, b or both.
    Mat4 t;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            t.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                        a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
    *out = t;
}

void mat4_apply(Vec4 *out, const Vec4 *v, const Mat4 *m) {
    // Copied before the first write: when out is v, storing out->x would otherwise change the x
    // that the next three sums read.
    float x = v->x, y = v->y, z = v->z, w = v->w;
    out->x = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + w * m->m[3][0];
    out->y = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + w * m->m[3][1];
    out->z = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + w * m->m[3][2];
    out->w = x * m->m[0][3] + y * m->m[1][3] + z * m->m[2][3] + w * m->m[3][3];
}

void mat4_identity(Mat4 *m) {
    mat4_zero(m);
    m->m[0][0] = m->m[1][1] = m->m[2][2] = m->m[3][3] = 1.0f;
}

void mat4_zero(Mat4 *m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) m->m[r][c] = 0.0f;
}

void mat4_translation(Mat4 *m, float x, float y, float z) {
    mat4_identity(m);
    m->m[3][0] = x;
    m->m[3][1] = y;
    m->m[3][2] = z;
}

void mat4_scaling(Mat4 *m, float x, float y, float z) {
    mat4_identity(m);
    m->m[0][0] = x;
    m->m[1][1] = y;
    m->m[2][2] = z;
}

// A quarter turn about (0, 0, 1) has qz = qw = 0.7071, so m[0][0] is 1 - 2 * 0.5 = 0 and m[0][1]
// is 2 * 0.5 = 1: (1, 0, 0) turns to (0, 1, 0).
void mat4_rotation(Mat4 *m, float x, float y, float z, float theta) {
    // From the unit quaternion (axis * sin(theta / 2), cos(theta / 2)).
    float h = theta * 0.5f;
    float s = static_cast<float>(std::sin(static_cast<double>(h)));
    float c = static_cast<float>(std::cos(static_cast<double>(h)));
    Vec4 vec = {x, y, z, 1.0f};
    vec4_normalize(&vec);
    float qx = vec.x * s, qy = vec.y * s, qz = vec.z * s, qw = c;

    // Each product is (2 * p) * q; the diagonal runs left to right.
    m->m[0][0] = 1.0f - 2.0f * qy * qy - 2.0f * qz * qz;
    m->m[0][1] = 2.0f * qx * qy + 2.0f * qw * qz;
    m->m[0][2] = 2.0f * qx * qz - 2.0f * qw * qy;
    m->m[0][3] = 0.0f;
    m->m[1][0] = 2.0f * qx * qy - 2.0f * qw * qz;
    m->m[1][1] = 1.0f - 2.0f * qx * qx - 2.0f * qz * qz;
    m->m[1][2] = 2.0f * qy * qz + 2.0f * qw * qx;
    m->m[1][3] = 0.0f;
    m->m[2][0] = 2.0f * qx * qz + 2.0f * qw * qy;
    m->m[2][1] = 2.0f * qy * qz - 2.0f * qw * qx;
    m->m[2][2] = 1.0f - 2.0f * qx * qx - 2.0f * qy * qy;
    m->m[2][3] = 0.0f;
    m->m[3][0] = 0.0f;
    m->m[3][1] = 0.0f;
    m->m[3][2] = 0.0f;
    m->m[3][3] = 1.0f;
}

void mat4_look_at(Mat4 *m, const Vec4 *eye, const Vec4 *at, const Vec4 *up) {
    Vec4 xaxis, yaxis, zaxis;
    vec4_sub(&zaxis, at, eye);
    vec4_normalize(&zaxis);
    // Crossing with up needs up neither of unit length nor perpendicular to the view direction,
    // but not parallel to it: the product would then be zero and give no x axis.
    vec4_cross(&xaxis, up, &zaxis);
    vec4_normalize(&xaxis);
    // The cross product of two perpendicular unit vectors already has unit length, so yaxis is not
    // normalized.
    vec4_cross(&yaxis, &zaxis, &xaxis);

    // Negation flips the sign bit, so a zero dot product gives -0.0.
    float dx = -vec4_dot(&xaxis, eye);
    float dy = -vec4_dot(&yaxis, eye);
    float dz = -vec4_dot(&zaxis, eye);
    m->m[0][0] = xaxis.x;
    m->m[0][1] = yaxis.x;
    m->m[0][2] = zaxis.x;
    m->m[0][3] = 0.0f;
    m->m[1][0] = xaxis.y;
    m->m[1][1] = yaxis.y;
    m->m[1][2] = zaxis.y;
    m->m[1][3] = 0.0f;
    m->m[2][0] = xaxis.z;
    m->m[2][1] = yaxis.z;
    m->m[2][2] = zaxis.z;
    m->m[2][3] = 0.0f;
    // These offsets cancel the eye's own coordinates along the three axes, so the eye maps to the
    // origin.
    m->m[3][0] = dx;
    m->m[3][1] = dy;
    m->m[3][2] = dz;
    m->m[3][3] = 1.0f;
}

void mat4_perspective(Mat4 *m, float fovy, float aspect, float zn, float zf) {
    float t = static_cast<float>(std::tan(static_cast<double>(fovy * 0.5f)));
    float f = 1.0f / t;
    mat4_zero(m);
    m->m[0][0] = f / aspect;
    m->m[1][1] = f;
    // With zn = 1 and zf = 3 the two depth terms are 1.5 and -1.5: depth 1 gives 0 / 1 = 0, and
    // depth 3 gives (4.5 - 1.5) / 3 = 1. zn and zf must differ.
    m->m[2][2] = zf / (zf - zn);
    m->m[3][2] = (-zn * zf) / (zf - zn);
    m->m[2][3] = 1.0f;
}

} // namespace orrelin
