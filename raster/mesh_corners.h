#pragma once

#include "math/vec4.h"
#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/triangle_draw.h"

namespace orrelin {

// A mesh's vertex once carried through the transform: what every triangle on it reads, made once
// per vertex and per call.
enum : int {
    CORNER_CODE = 63,       // transform_clip_code of clip
    CORNER_NOT_FINITE = 64, // a component of clip is infinite or NaN
    CORNER_NO_SCREEN = 128, // inside, but 1 / w overflows: no finite screen position
};
struct MeshCorner {
    Vertex screen; // triangle_screen_corner of the vertex; set only for a corner inside
    Vec4 clip;     // transform_apply of its position
    int flags;     // CORNER_*: 0 for a corner inside the view volume with a screen position
};

// Carries vertices[0 .. count - 1] through the device's transform into corners, the screen
// corners prepared when prepare is set; on the device's first threads threads (1: the caller's
// alone).
void mesh_corners_make(Device *device, const Vertex *vertices, int count, MeshCorner *corners,
                       bool prepare, int threads);

// Whether a triangle on corners a, b, c may draw anything: false when the device's clipping and
// culling drop it whole before it is cut.
bool mesh_corners_drawn(const Device *device, const MeshCorner *a, const MeshCorner *b,
                        const MeshCorner *c);

// The triangle on the corners of vertices t[0], t[1], t[2], drawn as device_draw_triangle draws
// it, within the scope (triangle_draw.h).
void mesh_corners_draw(Device *device, const Vertex *vertices, const MeshCorner *corners,
                       const int t[3], const DrawScope *scope);

} // namespace orrelin
