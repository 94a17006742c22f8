#pragma once

// 3. A triangle wholly inside the view volume, on the screen: its fill as trapezoids, then its
// edges as lines.

#include <cstdint>

#include "math/convert.h"
#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/stages/clip_draw.h"
#include "raster/stages/corners.h"
#include "raster/stages/fill_plan.h"
#include "raster/stages/line_rows.h"

namespace orrelin {

// A triangle's three edges in foreground between screen positions p1, p2, p3, end points truncated
// toward zero without the half-pixel offset of the fill, on the rows among rows[0] .. rows[1] - 1;
// on the whole device without the band test.
inline void triangle_draw_lines(Device *device, const Vec4 *p1, const Vec4 *p2, const Vec4 *p3,
                                const int rows[2]) {
    const int x1 = trunc_to_int(p1->x), y1 = trunc_to_int(p1->y);
    const int x2 = trunc_to_int(p2->x), y2 = trunc_to_int(p2->y);
    const int x3 = trunc_to_int(p3->x), y3 = trunc_to_int(p3->y);
    const uint32_t color = device->foreground;
    if (rows[0] <= 0 && rows[1] >= device->height) {
        device_line(device, x1, y1, x2, y2, color);
        device_line(device, x1, y1, x3, y3, color);
        device_line(device, x3, y3, x2, y2, color);
        return;
    }
    line_draw_rows(device, x1, y1, x2, y2, color, rows);
    line_draw_rows(device, x1, y1, x3, y3, color, rows);
    line_draw_rows(device, x3, y3, x2, y2, color, rows);
}

// A triangle wholly inside the view volume, passed the culling, with finite screen corners s1,
// s2, s3 (corner_map's, prepared when the mode fills): its fill, then its lines, within the
// scope. Every way of drawing triangles ends here or in clip_draw_triangle, so they all draw the
// same bits.
void triangle_draw_screen(Device *device, const Vertex *s1, const Vertex *s2, const Vertex *s3,
                          const DrawScope *scope);

// The triangle on corners a, b, c, whose vertices are va, vb, vc, as its fate says
// (corners_fate): dropped, drawn whole (triangle_draw_screen) or cut (clip_draw_triangle), within
// the scope. Inline, as a mesh asks it for every triangle and reads the vertices only for a cut.
inline void triangle_draw_corners(Device *device, const Vertex *va, const Vertex *vb,
                                  const Vertex *vc, const Corner *a, const Corner *b,
                                  const Corner *c, const DrawScope *scope) {
    switch (corners_fate(device, a, b, c)) {
    case TRIANGLE_WHOLE:
        triangle_draw_screen(device, &a->screen, &b->screen, &c->screen, scope);
        return;
    case TRIANGLE_CUT:
        clip_draw_triangle(device, va, vb, vc, &a->clip, &b->clip, &c->clip, scope);
        return;
    case TRIANGLE_DROPPED:
        return;
    }
}

} // namespace orrelin
