/*
 * Draws whole frames of a model, either framed by a view's angles, zoom and lens or seen from a
 * caller's camera. model_frame_init prepares the buffers for one model, and must run before the
 * first frame. Each frame then clears the device, sets its transforms, and hands model_draw_parts
 * the matrix that turns the normals. Both render functions save the device's foreground before
 * clearing, which may change it, and put it back after drawing.
 */
#include "model/model_view.h"

#include <cmath>

#include "model/model_draw.h"
#include "model/model_light.h"

namespace orrelin {

// The frame keeps a pointer to the model and indices into its parts, so the model must outlive it
// and keep its vertices and parts unchanged.
void model_frame_init(ModelFrame *frame, const Model *model) {
    frame->model = model;
    frame->lit.assign(model->vertices.size(), Vertex{});
    // Cleared so that a frame can be set up again for another model; the test for an empty glow
    // below depends on it.
    frame->glow.clear();
    frame->blend.clear();
    for (size_t p = 0; p < model->parts.size(); p++) {
        const ModelPart &part = model->parts[p];
        if (part.material.alpha_mode == MODEL_ALPHA_BLEND)
            for (int t = 0; t < part.triangle_count; t++)
                frame->blend.push_back({static_cast<int>(p), t});
        if (!model_part_glows(&part)) continue;
        // Made for the whole model at the first glowing part, so that glow shares the model's
        // vertex indices; vertices of other parts stay zero.
        if (frame->glow.empty()) frame->glow.assign(model->vertices.size(), Vertex{});
        // The colours are set by each drawing, for its mode (model_draw_parts).
        for (int i = 0; i < part.vertex_count; i++) {
            const size_t at = static_cast<size_t>(part.first_vertex + i);
            frame->glow[at] = model->vertices[at];
        }
    }
    frame->blend_order.assign(frame->blend.size(), 0);
    // Three corners a triangle, enough even if all blended triangles fall in one run.
    frame->blend_corners.assign(3 * frame->blend.size(), 0);
}

void model_place(Device *device, const Model *model, const ModelView *view, Mat4 *turn) {
    float zoom = view->zoom;
    // The negated comparison also catches NaN; infinity is caught by the subtraction, which gives
    // NaN, unequal to 0.
    if (!(zoom > 0.0f) || zoom - zoom != 0.0f) zoom = 1.0f;
    float fov = view->fov;
    if (!(fov > 0.0f && fov < 3.1415927f)) fov = MODEL_VIEW_FOV;
    // Brings the bounding sphere to radius 3, the size the distance below is worked out for. The
    // radius must not be 0.
    const float k = 3.0f / model->radius;
    Mat4 move, scale, yaw, pitch, flip, a, b;
    mat4_translation(&move, -model->centre.x, -model->centre.y, -model->centre.z);
    mat4_scaling(&scale, k, k, -k);
    mat4_rotation(&yaw, 0, 1, 0, view->yaw);
    mat4_rotation(&pitch, 1, 0, 0, -view->pitch);
    mat4_mul(&a, &move, &scale);
    mat4_mul(&b, &a, &yaw);
    mat4_mul(&device->transform.world, &b, &pitch);

    // Leaves out the move and the factor k, so that normals keep their length.
    mat4_scaling(&flip, 1, 1, -1);
    mat4_mul(&a, &flip, &yaw);
    mat4_mul(turn, &a, &pitch);

    const float aspect = static_cast<float>(device->width) / static_cast<float>(device->height);
    const float v = static_cast<float>(std::tan(static_cast<double>(fov * 0.5f)));
    const float across = v * aspect;
    const float t = across < v ? across : v;
    const float root = static_cast<float>(std::sqrt(static_cast<double>(1.0f + t * t)));
    // At 40 degrees and a square view, t is about 0.364 and root 1.064, giving a distance of about
    // 9.21; zoom 2 halves it to 4.6.
    const float distance = ((3.15f * root) / t) / zoom;
    const Vec4 eye = {0, 0, -distance, 1}, at = {0, 0, 0, 1}, up = {0, 1, 0, 1};
    mat4_look_at(&device->transform.view, &eye, &at, &up);
    // Where 2 * distance passes 500, distance is over 250, so the sphere's far side at distance +
    // 3 stays inside the far plane.
    const float far_plane = 2.0f * distance > 500.0f ? 2.0f * distance : 500.0f;
    mat4_perspective(&device->transform.projection, fov, aspect, 1.0f, far_plane);
    transform_update(&device->transform);
}

void model_light(const Model *model, const Mat4 *turn, Vertex *out, bool textured) {
    for (const ModelPart &part : model->parts)
        model_light_part(model, &part, turn, out + part.first_vertex, textured);
}

namespace {

// The view's background cleared; under MODEL_BACKGROUND_NONE the clear's word stays the device's
// background, for frame_resolve, and the lines get their cover. The caller restores foreground.
void clear_view(Device *device, const ModelView *view, uint32_t foreground) {
    if (view->background == MODEL_BACKGROUND_RAMP) {
        device_clear(device, 1);
    } else if (view->background == MODEL_BACKGROUND_NONE) {
        device->background = MODEL_CLEAR_COVER;
        device_clear(device, 0);
        device->foreground = foreground | 0xFF000000u;
    } else {
        // The colour is lent to the device for the clear only; its own background returns
        // afterwards.
        const uint32_t kept = device->background;
        device->background = view->background_color;
        device_clear(device, 0);
        device->background = kept;
    }
}

} // namespace

int model_render_frame(Device *device, ModelFrame *frame, int mode, const ModelView *view) {
    const Model *model = frame->model;
    const uint32_t foreground = device->foreground;
    clear_view(device, view, foreground);
    Mat4 turn;
    model_place(device, model, view, &turn);
    // The result is held, not returned at once, so that the foreground is restored after a refusal
    // too.
    const int result = model_draw_parts(device, frame, mode, &turn, view->filter);
    device->foreground = foreground;
    return result;
}

// Differs from model_render_frame only in how the camera is placed; the model comes from the
// frame, set by model_frame_init.
int model_render_camera_view(Device *device, ModelFrame *frame, int mode, const ModelCamera *camera,
                             const ModelView *view) {
    const uint32_t foreground = device->foreground;
    clear_view(device, view, foreground);
    Mat4 turn;
    model_place_camera(device, camera, &turn);
    const int result = model_draw_parts(device, frame, mode, &turn, view->filter);
    device->foreground = foreground;
    return result;
}

} // namespace orrelin
