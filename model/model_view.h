#pragma once

#include <vector>

#include "../math/mat4.h"
#include "../pipeline/vertex.h"
#include "../raster/device.h"
#include "model.h"

namespace orrelin {

// How a model is seen. The camera frames it: it looks at the model's front (the file's +z side,
// the file's +y up) from the distance at which the bounding sphere fills the view with a margin of
// 5%, along the narrower of the device's two fields of view. yaw turns the model about its
// vertical axis (positive: its right side, +x, comes toward the viewer) and pitch about the
// horizontal one (positive: its top comes toward the viewer, so it is seen from above), both in
// radians, yaw first; zoom divides the distance (2: twice as near).
// filter, when not MODEL_FILTER_FILE, replaces every part's filters.
enum : int {
    MODEL_FILTER_FILE = 0,      // each part's own, as its file says
    MODEL_FILTER_NEAREST = 1,   // FILTER_NEAREST magnified and minified
    MODEL_FILTER_BILINEAR = 2,  // FILTER_BILINEAR magnified and minified
    MODEL_FILTER_TRILINEAR = 3, // FILTER_BILINEAR magnified, FILTER_BILINEAR_MIPMAP_LINEAR minified
};

struct ModelView {
    float yaw = 0;
    float pitch = 0;
    float zoom = 1;
    int filter = MODEL_FILTER_FILE;
};

// What drawing a model needs beside the device, made once: the lit vertices of each frame.
struct ModelFrame {
    const Model *model = nullptr;
    std::vector<Vertex> lit;
};

// Sizes frame for model; the only allocation of drawing it.
void model_frame_init(ModelFrame *frame, const Model *model);

// Sets the device's world and view matrices for the view, in this order of operations:
//   k = 3 / radius; world = translation(-centre) x scaling(k, k, -k) x rotation(y axis, yaw) x
//   rotation(x axis, -pitch), the z flip turning the file's right-handed space into the device's
//   left-handed one, so the picture is not mirrored;
//   t = min(1, width / height), the tangent of the narrower half field of view;
//   distance = ((3.15 * sqrt(1 + t * t)) / t) / zoom, the sphere of radius 3 at 1.05 times the
//   distance at which it touches the view's sides;
//   view = look_at(eye (0, 0, -distance), at the origin, up +y).
// A zoom that is not a positive finite number counts as 1. *turn gets the rotation part that
// the normals take: scaling(1, 1, -1) x rotation(y, yaw) x rotation(x, -pitch).
void model_place(Device *device, const Model *model, const ModelView *view, Mat4 *turn);

// The vertices of model lit for the view whose normals' rotation is turn, written to out (one per
// vertex), part by part as model_light_part (model_light.h) says: positions and texture
// coordinates as they are; without lights in the file, each colour channel times
//   light = 0.25 + 0.75 * min(1, |nz|), nz = (n.x * turn[0][2] + n.y * turn[1][2]) +
//   n.z * turn[2][2],
// an ambient quarter and a directional light along the line of sight, lighting both faces.
void model_light(const Model *model, const Mat4 *turn, Vertex *out);

// One frame of the model: the grey ramp clear, the view placed, the vertices lit, then each part
// drawn as one mesh. mode is a sum of MODE_ flags; a part without a texture draws MODE_TEXTURE as
// MODE_COLOR (its lit colour); a part with one binds it with its chain
// (device_set_texture_levels), sets its sampler (wraps, and filters as view->filter says) and
// draws MODE_TEXTURE as MODE_TEXTURE | MODE_MODULATE, each texel times the lit vertex colour.
// The device's wraps and filters are as they were when it returns. Returns MESH_OK, or the first
// refusal of device_draw_mesh (MESH_NO_MEMORY where its room for the corners cannot grow; a
// loaded model never has another).
int model_render_frame(Device *device, ModelFrame *frame, int mode, const ModelView *view);

} // namespace orrelin
