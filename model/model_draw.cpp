#include "model/model_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

int model_alpha_cutoff_byte(float cutoff) {
    // The product is exact in double (a float's 24 bits times 8), so its ceiling is a guess within
    // one of the answer, which the single-precision quotients then settle.
    const double guess = std::ceil(static_cast<double>(cutoff) * 255.0);
    int a = guess > 0.0 ? (guess < 256.0 ? static_cast<int>(guess) : 256) : 0;
    while (a > 0 && static_cast<float>(a - 1) / 255.0f >= cutoff) a--;
    while (a < 256 && !(static_cast<float>(a) / 255.0f >= cutoff)) a++;
    return a;
}

bool model_part_glows(const ModelPart *part) {
    const ModelMaterial &m = part->material;
    const bool lit = m.emissive.r != 0.0f || m.emissive.g != 0.0f || m.emissive.b != 0.0f;
    return lit && (part->texture >= 0 || m.emissive_texture >= 0);
}

namespace {

// Binds texture with its levels and sampler, the filters as filter says.
void bind_texture(Device *device, const ModelTexture *texture, const ModelSampler *sampler,
                  int filter) {
    // The levels first: with them bound, a mipmapped filter makes no chain of its own.
    TextureLevel levels[DEVICE_MAX_TEXTURE_LEVELS];
    const int count = model_texture_levels(texture, levels);
    device_set_texture_levels(device, levels, count);
    int magnify, minify;
    part_filters(sampler, filter, &magnify, &minify);
    device_set_wrap(device, sampler->wrap_u, sampler->wrap_v);
    device_set_filter(device, magnify, minify);
}

// What a drawing of the model shares between its parts.
struct PartDraw {
    Device *device;
    ModelFrame *frame;
    int mode;    // the caller's
    int filter;  // MODEL_FILTER_
    int culling; // the device's own
    int result;  // MESH_OK, or the first refusal
};

// Triangles of part (corners counting from lit and glow, vertex_count of them), drawn as its
// material says: the base pass, then the emission pass where the part has one.
void draw_triangles(PartDraw *d, const ModelPart *part, const Vertex *lit, const Vertex *glow,
                    int vertex_count, const int *corners, int triangles) {
    Device *device = d->device;
    const Model *model = d->frame->model;
    const ModelMaterial &material = part->material;
    const bool fills = (d->mode & (MODE_TEXTURE | MODE_COLOR)) != 0;
    // The z flip into the device's space and the camera's side of it cancel, so the file's
    // counter-clockwise fronts stay counter-clockwise on the screen.
    device->culling = material.double_sided ? d->culling : CULL_BACK;
    int alpha = 0; // MODE_ALPHA where the part's alpha is drawn
    if (fills && material.alpha_mode == MODEL_ALPHA_MASK) {
        const int cutoff = model_alpha_cutoff_byte(material.alpha_cutoff);
        if (cutoff > 255) return; // no alpha reaches the cutoff
        device_set_alpha_test(device, cutoff);
        alpha = MODE_ALPHA;
    } else if (fills && material.alpha_mode == MODEL_ALPHA_BLEND) {
        device_set_blend(device, BLEND_OVER);
        alpha = MODE_ALPHA;
    }
    int part_mode = d->mode;
    if (d->mode & MODE_TEXTURE) {
        if (part->texture >= 0) {
            bind_texture(device, &model->textures[static_cast<size_t>(part->texture)],
                         &part->sampler, d->filter);
            part_mode |= MODE_MODULATE;
        } else {
            part_mode = (d->mode & ~MODE_TEXTURE) | MODE_COLOR;
        }
    }
    device->mode = part_mode | alpha;
    int drawn = device_draw_mesh(device, lit, vertex_count, corners, triangles);
    if (fills && model_part_glows(part)) {
        // The same corners give the same depths, which pass the test again; the emission adds.
        int glow_mode = MODE_COLOR;
        if ((d->mode & MODE_TEXTURE) && material.emissive_texture >= 0) {
            bind_texture(device, &model->textures[static_cast<size_t>(material.emissive_texture)],
                         &material.emissive_sampler, d->filter);
            glow_mode = MODE_TEXTURE | MODE_MODULATE;
        }
        device_set_blend(device, BLEND_ADD);
        device->mode = glow_mode | alpha;
        const int added = device_draw_mesh(device, glow, vertex_count, corners, triangles);
        if (drawn == MESH_OK) drawn = added;
    }
    device_set_blend(device, BLEND_REPLACE);
    device_set_alpha_test(device, 0);
    if (d->result == MESH_OK) d->result = drawn;
}

// A part drawn whole.
void draw_part(PartDraw *d, const ModelPart *part) {
    const ModelFrame *frame = d->frame;
    const Vertex *glow = frame->glow.empty() ? nullptr : frame->glow.data() + part->first_vertex;
    draw_triangles(d, part, frame->lit.data() + part->first_vertex, glow, part->vertex_count,
                   frame->model->indices.data() + part->first_index, part->triangle_count);
}

// A float's order as an unsigned integer: larger floats give larger keys (NaNs at the ends).
uint32_t float_order(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// The blended triangles, far to near: each keyed by the sum of its corners' view-space depths,
// ties in the model's order; runs of one part drawn as one mesh over the vertices they span.
void draw_blended(PartDraw *d) {
    ModelFrame *frame = d->frame;
    const Model *model = frame->model;
    const size_t count = frame->blend.size();
    if (count == 0) return;
    Mat4 eye;
    mat4_mul(&eye, &d->device->transform.world, &d->device->transform.view);
    const auto &m = eye.m;
    const Vertex *lit = frame->lit.data();
    for (size_t i = 0; i < count; i++) {
        const ModelBlendTriangle &b = frame->blend[i];
        const ModelPart &part = model->parts[static_cast<size_t>(b.part)];
        const int *corner = model->indices.data() + part.first_index + 3 * b.triangle;
        float depth = 0.0f;
        for (int k = 0; k < 3; k++) {
            const Vec4 &p = lit[part.first_vertex + corner[k]].pos;
            const float z = ((p.x * m[0][2] + p.y * m[1][2]) + p.z * m[2][2]) + m[3][2];
            depth = k == 0 ? z : depth + z;
        }
        // Far first: the key's complement sorts the deepest lowest; the index breaks ties.
        frame->blend_order[i] = uint64_t{~float_order(depth)} << 32 | i;
    }
    std::sort(frame->blend_order.begin(), frame->blend_order.end());
    int *out = frame->blend_corners.data();
    for (size_t i = 0; i < count;) {
        const int p = frame->blend[static_cast<uint32_t>(frame->blend_order[i])].part;
        const ModelPart &part = model->parts[static_cast<size_t>(p)];
        const int *corners = model->indices.data() + part.first_index;
        size_t end = i;
        int low = part.vertex_count, high = -1;
        for (; end < count; end++) {
            const ModelBlendTriangle &b =
                frame->blend[static_cast<uint32_t>(frame->blend_order[end])];
            if (b.part != p) break;
            for (int k = 0; k < 3; k++) {
                const int c = corners[3 * b.triangle + k];
                low = c < low ? c : low;
                high = c > high ? c : high;
            }
        }
        const int triangles = static_cast<int>(end - i);
        for (size_t j = i; j < end; j++) {
            const int t = frame->blend[static_cast<uint32_t>(frame->blend_order[j])].triangle;
            for (int k = 0; k < 3; k++)
                out[3 * (j - i) + static_cast<size_t>(k)] = corners[3 * t + k] - low;
        }
        const int first = part.first_vertex + low;
        const Vertex *glow = frame->glow.empty() ? nullptr : frame->glow.data() + first;
        draw_triangles(d, &part, lit + first, glow, high - low + 1, out, triangles);
        i = end;
    }
}

} // namespace

int model_draw_parts(Device *device, ModelFrame *frame, int mode, const Mat4 *turn, int filter) {
    const Model *model = frame->model;
    model_light(model, turn, frame->lit.data());
    const int wrap_u = device->wrap_u, wrap_v = device->wrap_v;
    const int magnify = device->magnify, minify = device->minify;
    const int blend = device->blend, alpha_cutoff = device->alpha_cutoff;
    PartDraw d = {device, frame, mode, filter, device->culling, MESH_OK};
    device_set_blend(device, BLEND_REPLACE);
    device_set_alpha_test(device, 0);
    // Without fills (lines only) every part is drawn in order; with them the blended parts wait
    // for every other, then go far to near.
    const bool fills = (mode & (MODE_TEXTURE | MODE_COLOR)) != 0;
    for (const ModelPart &part : model->parts)
        if (!fills || part.material.alpha_mode != MODEL_ALPHA_BLEND) draw_part(&d, &part);
    if (fills) draw_blended(&d);
    device->mode = mode;
    device->culling = d.culling;
    device_set_wrap(device, wrap_u, wrap_v);
    device_set_filter(device, magnify, minify);
    device_set_blend(device, blend);
    device_set_alpha_test(device, alpha_cutoff);
    return d.result;
}

int model_render_camera(Device *device, ModelFrame *frame, int mode, const ModelCamera *camera) {
    device_clear(device, 1);
    Mat4 turn;
    model_place_camera(device, camera, &turn);
    return model_draw_parts(device, frame, mode, &turn, MODEL_FILTER_FILE);
}

} // namespace orrelin
