// device_draw_triangle: three corners through the transform, then the triangle as their fate
// says.
#include "raster/triangle.h"

#include "raster/stages/corners.h"
#include "raster/stages/triangle_draw.h"

namespace orrelin {

void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3) {
    const bool prepare = (device->mode & (MODE_TEXTURE | MODE_COLOR)) != 0;
    const Transform *ts = &device->transform;
    Corner a, b, c;
    corner_clip(ts, v1, &a);
    corner_clip(ts, v2, &b);
    corner_clip(ts, v3, &c);
    // A triangle that is cut or dropped needs no screen corners.
    if ((a.flags | b.flags | c.flags) == 0) {
        corner_map(ts, v1, &a, prepare);
        corner_map(ts, v2, &b, prepare);
        corner_map(ts, v3, &c, prepare);
    }
    const TriangleFate fate = corners_fate(device, &a, &b, &c);
    if (fate == TRIANGLE_DROPPED) return;
    if (fate == TRIANGLE_WHOLE && !prepare) {
        // Lines alone read nothing of the corners but their screen positions.
        const int rows[2] = {0, device->height};
        if (device->mode & MODE_WIREFRAME)
            triangle_draw_lines(device, &a.screen.pos, &b.screen.pos, &c.screen.pos, rows);
        return;
    }
    const DrawScope scope = draw_scope_whole(device);
    if (fate == TRIANGLE_WHOLE)
        triangle_draw_screen(device, &a.screen, &b.screen, &c.screen, &scope);
    else
        clip_draw_triangle(device, v1, v2, v3, &a.clip, &b.clip, &c.clip, &scope);
}

} // namespace orrelin
