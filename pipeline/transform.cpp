/*
 * Carries points from model space to the screen in stages: multiply by the cached matrix product,
 * test against the view volume, then divide by w and map to the viewport.
 */
#include "pipeline/transform.h"

namespace orrelin {

void transform_init(Transform *ts, int width, int height) {
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    mat4_identity(&ts->world);
    mat4_identity(&ts->view);
    mat4_perspective(&ts->projection, 1.5707963f, aspect, 1.0f, 500.0f);
    ts->viewport_w = static_cast<float>(width);
    ts->viewport_h = static_cast<float>(height);
    transform_update(ts);
}

void transform_update(Transform *ts) {
    Mat4 m;
    mat4_mul(&m, &ts->world, &ts->view);
    mat4_mul(&ts->combined, &m, &ts->projection);
}

void transform_apply(const Transform *ts, Vec4 *out, const Vec4 *v) {
    mat4_apply(out, v, &ts->combined);
}

// Bits add up when several planes are crossed: (3, -3, 1, 2) is past the right and bottom planes
// and gives 8 + 16 = 24.
int transform_clip_code(const Vec4 *v) {
    int code = 0;
    if (v->z < 0.0f) code |= 1;
    if (v->z > v->w) code |= 2;
    if (v->x < -v->w) code |= 4;
    if (v->x > v->w) code |= 8;
    if (v->y < -v->w) code |= 16;
    if (v->y > v->w) code |= 32;
    return code;
}

void transform_to_screen(const Transform *ts, Vec4 *out, const Vec4 *v) {
    // w must not be 0 here. It is read before out is written, which lets out be v.
    float rhw = 1.0f / v->w;
    out->x = ((v->x * rhw + 1.0f) * ts->viewport_w) * 0.5f;
    out->y = ((1.0f - v->y * rhw) * ts->viewport_h) * 0.5f;
    out->z = v->z * rhw;
    out->w = 1.0f;
}

} // namespace orrelin
