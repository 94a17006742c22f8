#pragma once

#include <cstdint>

#include "../pipeline/vertex.h"
#include "../raster/device.h"

namespace orrelin {

// The cube's eight corners, -1 to 1 on every axis, each with its own colour.
extern const Vertex cube_mesh[8];

// The six faces in the order scene_draw_cube draws them, each as four indices into cube_mesh in
// order around it.
extern const int cube_faces[6][4];

// The texture coordinates of a face's four corners, in the order of its indices.
extern const TexCoord cube_face_uv[4];

// 256 x 256 checker texels, 1024 bytes per row, filled by scene_make_checker.
extern uint32_t checker_texels[256 * 256];

// Draws the face a-b-c-d (indices into cube_mesh, in order around it) as the triangles a-b-c and
// c-d-a, with the whole checkerboard mapped onto it: a at texel (0, 0), c at (255, 255).
void scene_draw_face(Device *device, int a, int b, int c, int d);

// Rotates the cube by theta radians about the axis (-1, -0.5, 1) and draws the six faces of
// cube_faces.
void scene_draw_cube(Device *device, float theta);

// Puts the eye at (x, y, z), looking at the origin with +z up.
void scene_place_camera(Device *device, float x, float y, float z);

// Fills checker_texels with 32 x 32 squares, orchid at the top left and white, and binds it.
void scene_make_checker(Device *device);

// One frame of the demo on a device the checker is bound to (scene_make_checker), in the frame
// loop's order: the draw mode, the grey ramp clear, the camera at (distance, 0, 0), the cube at
// angle.
void scene_render_frame(Device *device, int mode, float angle, float distance);

} // namespace orrelin
