#pragma once

// Drawing a model into the caller's device from a camera of the caller's: the same lighting and
// parts as the framing view of model_view.h, seen from anywhere.

#include <string>

#include "../math/mat4.h"
#include "../math/vec4.h"
#include "../raster/device.h"
#include "../raster/mesh.h"
#include "model_view.h"

namespace orrelin {

// A camera in the right-handed coordinates of the model file (+y up, the viewer on the +z side
// in the front view): it stands at eye and looks at target, with up giving the picture's upward
// direction; fov is the vertical field of view in radians, near_plane and far_plane the
// distances (along the line of sight) at which the view volume starts and ends. The defaults are
// the device's own projection.
struct ModelCamera {
    Vec4 eye = {0, 0, 5, 1};
    Vec4 target = {0, 0, 0, 1};
    Vec4 up = {0, 1, 0, 0};
    float fov = 1.5707963f;
    float near_plane = 1.0f;
    float far_plane = 500.0f;
};

// Whether the camera can be placed: every number finite, eye apart from target, up not along
// the line of sight, 0 < fov < pi and 0 < near_plane < far_plane. False, with one line in
// *error naming what is wrong.
bool model_camera_check(const ModelCamera *camera, std::string *error);

// Sets the device's world, view and projection for the camera, in this order of operations:
//   world = scaling(1, 1, -1), the file's right-handed space into the device's left-handed one,
//   so the picture is not mirrored;
//   view = look_at(eye, target, up), each with z negated;
//   projection = perspective(fov, width / height, near_plane, far_plane); model_place (the
//   framing view) sets its own.
// *turn gets what the normals take for the lighting: world x view.
void model_place_camera(Device *device, const ModelCamera *camera, Mat4 *turn);

// The parts of frame's model drawn into the device as it is placed, without a clear: the
// vertices lit for the normals' rotation turn (model_light), then each part drawn as one mesh
// under mode (a part without a texture draws MODE_TEXTURE as MODE_COLOR; a part with one binds
// it with its mipmap levels and its sampler, the filters replaced as filter says (a
// MODEL_FILTER_ value), and draws its texels times its lit colour, MODE_MODULATE); a one-sided
// part (ModelMaterial::double_sided false) is drawn with CULL_BACK, a double-sided one with the
// device's own culling. Where mode fills (MODE_TEXTURE or MODE_COLOR), the material's alpha mode
// says how (docs/models.md):
//   MODEL_ALPHA_OPAQUE: as above, alpha ignored;
//   MODEL_ALPHA_MASK: under MODE_ALPHA with the alpha test at model_alpha_cutoff_byte(cutoff)
//   (above 255: the part is not drawn), depth written;
//   MODEL_ALPHA_BLEND: after every other part, under MODE_ALPHA and BLEND_OVER, triangle by
//   triangle far to near: keyed by the sum of its three corners' view-space depths
//   ((z0 + z1) + z2, z = ((x * m[0][2] + y * m[1][2]) + z * m[2][2]) + m[3][2] for m = world x
//   view), larger first, ties in the model's order (part by part, triangle by triangle); each
//   run of one part's triangles in that order is one mesh.
// A part that glows (model_part_glows) is drawn again, straight after, over the same triangles
// with BLEND_ADD: its emission (frame->glow's colour) times the emissive texture's texels where
// it has one (MODE_TEXTURE | MODE_MODULATE, its own sampler) or alone (MODE_COLOR), with the
// same MODE_ALPHA and alpha test as the base pass. The device's mode, culling, wraps, filters,
// blend and alpha test are left as they were found. Returns MESH_OK, or the first refusal of
// device_draw_mesh.
int model_draw_parts(Device *device, ModelFrame *frame, int mode, const Mat4 *turn, int filter);

// The alpha-test byte that draws glTF's alpha >= cutoff: the least a in 0 .. 255 whose
// float(a) / 255.0f (one single-precision division) is >= cutoff, or 256 when none is. So 0.5
// gives 128, 0 gives 0 (every fragment drawn) and anything above 1 gives 256.
int model_alpha_cutoff_byte(float cutoff);

// Whether a part draws an emission pass: a non-zero emission on a textured part, or with an
// emissive texture. (An untextured part without one has its emission added to its lit colour.)
bool model_part_glows(const ModelPart *part);

// One frame of the model from the camera: the grey ramp clear, the camera placed, the parts
// drawn. The camera must pass model_camera_check. Returns what model_draw_parts returns.
int model_render_camera(Device *device, ModelFrame *frame, int mode, const ModelCamera *camera);

} // namespace orrelin
