#include "model/model_draw.h"

#include "model/model_texture.h"
#include "raster/mesh.h"

namespace orrelin {

namespace {

bool finite(float v) {
    return v - v == 0.0f;
}

bool finite_point(const Vec4 *p) {
    return finite(p->x) && finite(p->y) && finite(p->z);
}

Vec4 mirrored(const Vec4 *p) {
    return {p->x, p->y, -p->z, p->w};
}

// The filters a part is drawn with: its own, unless the view overrides them.
void part_filters(const ModelSampler *sampler, int filter, int *magnify, int *minify) {
    switch (filter) {
    case MODEL_FILTER_NEAREST:
        *magnify = FILTER_NEAREST;
        *minify = FILTER_NEAREST;
        return;
    case MODEL_FILTER_BILINEAR:
        *magnify = FILTER_BILINEAR;
        *minify = FILTER_BILINEAR;
        return;
    case MODEL_FILTER_TRILINEAR:
        *magnify = FILTER_BILINEAR;
        *minify = FILTER_BILINEAR_MIPMAP_LINEAR;
        return;
    default:
        *magnify = sampler->magnify;
        *minify = sampler->minify;
    }
}

} // namespace

bool model_camera_check(const ModelCamera *camera, std::string *error) {
    const char *why = nullptr;
    Vec4 sight, side;
    vec4_sub(&sight, &camera->target, &camera->eye);
    vec4_cross(&side, &camera->up, &sight);
    if (!finite_point(&camera->eye) || !finite_point(&camera->target) || !finite_point(&camera->up))
        why = "eye, target and up must be finite";
    else if (!finite(camera->fov) || !finite(camera->near_plane) || !finite(camera->far_plane))
        why = "fov, near and far must be finite";
    else if (sight.x == 0.0f && sight.y == 0.0f && sight.z == 0.0f)
        why = "eye and target are the same point";
    else if (side.x == 0.0f && side.y == 0.0f && side.z == 0.0f)
        why = "up is zero or along the line of sight";
    else if (!(camera->fov > 0.0f && camera->fov < 3.1415927f))
        why = "fov must lie between 0 and pi radians";
    else if (!(camera->near_plane > 0.0f && camera->near_plane < camera->far_plane))
        why = "near must be positive and less than far";
    if (why) *error = std::string("bad camera: ") + why;
    return why == nullptr;
}

void model_place_camera(Device *device, const ModelCamera *camera, Mat4 *turn) {
    Transform *ts = &device->transform;
    mat4_scaling(&ts->world, 1, 1, -1);
    const Vec4 eye = mirrored(&camera->eye), target = mirrored(&camera->target),
               up = mirrored(&camera->up);
    mat4_look_at(&ts->view, &eye, &target, &up);
    const float aspect = static_cast<float>(device->width) / static_cast<float>(device->height);
    mat4_perspective(&ts->projection, camera->fov, aspect, camera->near_plane, camera->far_plane);
    transform_update(ts);
    mat4_mul(turn, &ts->world, &ts->view);
}

int model_draw_parts(Device *device, ModelFrame *frame, int mode, const Mat4 *turn, int filter) {
    const Model *model = frame->model;
    model_light(model, turn, frame->lit.data());
    const int wrap_u = device->wrap_u, wrap_v = device->wrap_v;
    const int magnify = device->magnify, minify = device->minify;
    const int culling = device->culling;
    int result = MESH_OK;
    for (const ModelPart &part : model->parts) {
        // The z flip into the device's space and the camera's side of it cancel, so the file's
        // counter-clockwise fronts stay counter-clockwise on the screen.
        device->culling = part.material.double_sided ? culling : CULL_BACK;
        int part_mode = mode;
        if (mode & MODE_TEXTURE) {
            if (part.texture >= 0) {
                const ModelTexture &texture = model->textures[static_cast<size_t>(part.texture)];
                // The levels first: with them bound, a mipmapped filter makes no chain of its own.
                TextureLevel levels[DEVICE_MAX_TEXTURE_LEVELS];
                const int count = model_texture_levels(&texture, levels);
                device_set_texture_levels(device, levels, count);
                int part_magnify, part_minify;
                part_filters(&part.sampler, filter, &part_magnify, &part_minify);
                device_set_wrap(device, part.sampler.wrap_u, part.sampler.wrap_v);
                device_set_filter(device, part_magnify, part_minify);
                part_mode |= MODE_MODULATE;
            } else {
                part_mode = (mode & ~MODE_TEXTURE) | MODE_COLOR;
            }
        }
        device->mode = part_mode;
        const int drawn =
            device_draw_mesh(device, frame->lit.data() + part.first_vertex, part.vertex_count,
                             model->indices.data() + part.first_index, part.triangle_count);
        if (result == MESH_OK) result = drawn;
    }
    device->mode = mode;
    device->culling = culling;
    device_set_wrap(device, wrap_u, wrap_v);
    device_set_filter(device, magnify, minify);
    return result;
}

int model_render_camera(Device *device, ModelFrame *frame, int mode, const ModelCamera *camera) {
    device_clear(device, 1);
    Mat4 turn;
    model_place_camera(device, camera, &turn);
    return model_draw_parts(device, frame, mode, &turn, MODEL_FILTER_FILE);
}

} // namespace orrelin
