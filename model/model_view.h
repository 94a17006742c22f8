#pragma once

#include <cstdint>
#include <vector>

#include "../math/mat4.h"
#include "../pipeline/vertex.h"
#include "../raster/device.h"
#include "model.h"

namespace orrelin {

// How a model is seen. The camera frames it: it looks at the model's centre from the distance at
// which the bounding sphere fills the view with a margin of 5%, along the narrower of the view's
// two fields of view, through a lens of vertical field of view fov (radians). yaw turns the model
// about its vertical axis (positive: its right side, +x, comes toward the viewer) and pitch about
// the horizontal one (positive: its top comes toward the viewer, so it is seen from above), both
// in radians, yaw first; yaw 0 and pitch 0 look straight at its front (the file's +z side, +y
// up). zoom divides the distance (2: twice as near).
// filter, when not MODEL_FILTER_FILE, replaces every part's filters.
// background says what the frame shows where the model is not: the grey ramp, one colour, or
// MODEL_CLEAR_NONE, which frame_resolve (model/frame_resolve.h) turns into transparency.
enum : int {
    MODEL_FILTER_FILE = 0,      // each part's own, as its file says
    MODEL_FILTER_NEAREST = 1,   // FILTER_NEAREST magnified and minified
    MODEL_FILTER_BILINEAR = 2,  // FILTER_BILINEAR magnified and minified
    MODEL_FILTER_TRILINEAR = 3, // FILTER_BILINEAR magnified, FILTER_BILINEAR_MIPMAP_LINEAR minified
};

enum : int {
    MODEL_BACKGROUND_RAMP = 0,  // device_clear's grey ramp
    MODEL_BACKGROUND_COLOR = 1, // background_color, 0x00RRGGBB
    MODEL_BACKGROUND_NONE = 2,  // cleared to MODEL_CLEAR_NONE: nothing drawn there
};

// Radians in one degree, as the command lines turn degrees into radians: degrees * MODEL_DEGREE.
constexpr float MODEL_DEGREE = 0.017453292f;

// The default view: from the front, a little to the model's right and above, so that a box shows
// three faces and a flat model is not seen edge-on.
constexpr float MODEL_VIEW_YAW = 0.5f;
constexpr float MODEL_VIEW_PITCH = 0.35f;

// The default lens for models: 40 degrees high, near what a photograph of an object uses, so that
// a cylinder keeps its parallel sides (the cube keeps the device's quarter turn).
constexpr float MODEL_VIEW_FOV = 40 * MODEL_DEGREE;

// The words a MODEL_BACKGROUND_NONE clear writes, which a pixel where nothing was drawn keeps
// with a depth of 0 (a fill writes depth). The cube's frames clear to MODEL_CLEAR_NONE and draw
// their lines (which write no depth) as 0x00RRGGBB words. The model view clears to
// MODEL_CLEAR_COVER, black with no cover, so that what blends over nothing leaves its cover in
// the top byte (pixel_over), and draws its lines with 255 there, so that no line is the clear.
constexpr uint32_t MODEL_CLEAR_NONE = 0xFF000000u;
constexpr uint32_t MODEL_CLEAR_COVER = 0x00000000u;

struct ModelView {
    float yaw = MODEL_VIEW_YAW;
    float pitch = MODEL_VIEW_PITCH;
    float zoom = 1;
    int filter = MODEL_FILTER_FILE;
    float fov = MODEL_VIEW_FOV;
    int background = MODEL_BACKGROUND_RAMP;
    uint32_t background_color = 0;
};

// One triangle of a MODEL_ALPHA_BLEND part: the part's index and the triangle's within it.
struct ModelBlendTriangle {
    int part;
    int triangle;
};

// What drawing a model needs beside the device, made once: the lit vertices of each frame, the
// vertices of the emission pass, and room to sort the blended triangles.
struct ModelFrame {
    const Model *model = nullptr;
    std::vector<Vertex> lit;
    // One per vertex where a part draws an emission pass (else empty): the model's position and
    // u, v; colour the material's emission, a the vertex's own.
    std::vector<Vertex> glow;
    // The blended parts' triangles in the model's order (part by part), a sort key for each
    // (model_draw_parts), and the corners of one run of them.
    std::vector<ModelBlendTriangle> blend;
    std::vector<uint64_t> blend_order;
    std::vector<int> blend_corners;
};

// Sizes frame for model and makes its emission vertices; the only allocation of drawing it.
void model_frame_init(ModelFrame *frame, const Model *model);

// Sets the device's world, view and projection for the view, in this order of operations:
//   k = 3 / radius; world = translation(-centre) x scaling(k, k, -k) x rotation(y axis, yaw) x
//   rotation(x axis, -pitch), the z flip turning the file's right-handed space into the device's
//   left-handed one, so the picture is not mirrored;
//   v = tan(fov * 0.5) (in double, rounded to float, as mat4_perspective takes it), the tangent
//   of half the vertical field of view; t = min(v, v * (width / height)), of the narrower half;
//   distance = ((3.15 * sqrt(1 + t * t)) / t) / zoom, the sphere of radius 3 at 1.05 times the
//   distance 3 / sin(atan t) at which it touches the view's narrower sides;
//   view = look_at(eye (0, 0, -distance), at the origin, up +y);
//   projection = perspective(fov, width / height, 1, far), far = 500, or 2 * distance where that
//   is further, so that no zoom or lens puts the model past the far plane.
// A zoom that is not a positive finite number counts as 1, a fov not strictly between 0 and pi
// as MODEL_VIEW_FOV. *turn gets the rotation part that the normals take: scaling(1, 1, -1) x
// rotation(y, yaw) x rotation(x, -pitch).
void model_place(Device *device, const Model *model, const ModelView *view, Mat4 *turn);

// The vertices of model lit for the view whose normals' rotation is turn, written to out (one per
// vertex), part by part as model_light_part (model_light.h) says: positions and texture
// coordinates as they are; without lights in the file, each colour channel times
//   light = 0.25 + 0.75 * min(1, |nz|), nz = (n.x * turn[0][2] + n.y * turn[1][2]) +
//   n.z * turn[2][2],
// an ambient quarter and a directional light along the line of sight, lighting both faces. With
// textured set, textured glTF parts keep their light linear for MODE_LINEAR (model_light_part).
void model_light(const Model *model, const Mat4 *turn, Vertex *out, bool textured = false);

// One frame of the model: the view's background cleared (MODEL_BACKGROUND_NONE clears to
// MODEL_CLEAR_COVER and leaves it as the device's background, for frame_resolve to know, and
// draws lines in the foreground with 255 in its top byte; the depth buffer always to 0), the
// view placed, then the parts drawn by model_draw_parts (model/model_draw.h): lit, each part as
// one mesh, MODE_TEXTURE as MODE_COLOR without a texture and as MODE_TEXTURE | MODE_MODULATE with
// one (its chain bound, its sampler set, the filters as view->filter says), masked and blended
// parts and emission as their materials say. The device's wraps, filters, blend and alpha test
// are as they were when it returns. Returns MESH_OK, or the first refusal of device_draw_mesh
// (MESH_NO_MEMORY where its room for the corners cannot grow; a loaded model never has another).
int model_render_frame(Device *device, ModelFrame *frame, int mode, const ModelView *view);

struct ModelCamera; // model_draw.h

// The same frame from a camera of the caller's in place of the framing: view's background
// cleared and its lines' cover set as model_render_frame sets them, the camera placed
// (model_place_camera), the parts drawn with view's filter; view's yaw, pitch, zoom and fov
// unused. The camera must pass model_camera_check. Under the grey ramp and the file's filters,
// model_render_camera's frame.
int model_render_camera_view(Device *device, ModelFrame *frame, int mode, const ModelCamera *camera,
                             const ModelView *view);

} // namespace orrelin
