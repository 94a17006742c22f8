#pragma once

#include "math/vec4.h"
#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/fill_plan.h"

namespace orrelin {

// The part of device_draw_triangle after the transform: c1, c2, c3 are the clip-space positions
// of v1, v2, v3 (transform_apply of each pos), and the vertices give the attributes. Every way of
// drawing triangles ends here or in triangle_draw_screen, so they all draw the same bits.
void triangle_draw_clipped(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                           const Vec4 *c1, const Vec4 *c2, const Vec4 *c3);

// A screen corner as triangle drawing makes one from a vertex and its clip-space position:
// pos is the screen x, y, z / w and the clip-space w; when prepared (the mode fills), uv, color
// and rhw as vertex_prepare leaves them.
void triangle_screen_corner(Vertex *out, const Vertex *in, const Vec4 *screen, const Vec4 *clip,
                            bool prepare);

// Where and how triangles are drawn: on the rows among rows[0] .. rows[1] - 1 only; with split
// (and rows the whole device) a large fill is shared among the device's threads, without it the
// caller's thread draws everything; way is fill_way of the device.
struct DrawScope {
    int rows[2];
    bool split;
    FillWay way;
};

// The whole device, large fills shared.
DrawScope draw_scope_whole(const Device *device);

// A triangle wholly inside the view volume, passed the culling, with finite screen corners s1,
// s2, s3 (triangle_screen_corner, prepared when the mode fills): its fill, then its lines, within
// the scope.
void triangle_draw_screen(Device *device, const Vertex *s1, const Vertex *s2, const Vertex *s3,
                          const DrawScope *scope);

} // namespace orrelin
