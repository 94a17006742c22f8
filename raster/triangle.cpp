// device_draw_triangle: three corners through the transform, then the triangle as their fate
// says.
#include "raster/triangle.h"

#include <cmath>

#include "raster/stages/corners.h"
#include "raster/stages/triangle_draw.h"

namespace orrelin {

void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3) {
    if ((device->mode & (MODE_TEXTURE | MODE_COLOR)) == 0) {
        // Lines alone: the wholly inside triangle's fate (culling, then a finite screen position
        // for each corner) decided on the clip and screen positions alone, without screen
        // corners, as the lines read nothing else; this keeps small wireframe triangles as cheap
        // as they were. The same rules as corners_fate, which decides the rest.
        const Transform *t = &device->transform;
        Corner a, b, c;
        corner_clip(t, v1, &a);
        corner_clip(t, v2, &b);
        corner_clip(t, v3, &c);
        if ((a.flags | b.flags | c.flags) == 0) {
            if (device->culling != CULL_NONE &&
                cull_drops(device->culling, &a.clip, &b.clip, &c.clip))
                return;
            Vec4 p1, p2, p3;
            transform_to_screen(t, &p1, &a.clip);
            transform_to_screen(t, &p2, &b.clip);
            transform_to_screen(t, &p3, &c.clip);
            if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) ||
                !std::isfinite(p2.y) || !std::isfinite(p3.x) || !std::isfinite(p3.y))
                return;
            const int rows[2] = {0, device->height};
            if (device->mode & MODE_WIREFRAME) triangle_draw_lines(device, &p1, &p2, &p3, rows);
            return;
        }
        if (corners_fate(device, &a, &b, &c) == TRIANGLE_CUT) {
            const DrawScope scope = draw_scope_whole(device);
            clip_draw_triangle(device, v1, v2, v3, &a.clip, &b.clip, &c.clip, &scope);
        }
        return;
    }
    // A mode that fills: prepared screen corners, made only for a triangle wholly inside, as one
    // that is cut or dropped needs none.
    const Transform *ts = &device->transform;
    Corner a, b, c;
    corner_clip(ts, v1, &a);
    corner_clip(ts, v2, &b);
    corner_clip(ts, v3, &c);
    if ((a.flags | b.flags | c.flags) == 0) {
        corner_map(ts, v1, &a, true);
        corner_map(ts, v2, &b, true);
        corner_map(ts, v3, &c, true);
    }
    const TriangleFate fate = corners_fate(device, &a, &b, &c);
    if (fate == TRIANGLE_DROPPED) return;
    const DrawScope scope = draw_scope_whole(device);
    if (fate == TRIANGLE_WHOLE)
        triangle_draw_screen(device, &a.screen, &b.screen, &c.screen, &scope);
    else
        clip_draw_triangle(device, v1, v2, v3, &a.clip, &b.clip, &c.clip, &scope);
}

} // namespace orrelin
