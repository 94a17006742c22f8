#include "raster/triangle.h"

#include <cmath>
#include <cstdint>

#include "math/convert.h"
#include "raster/clip_draw.h"
#include "raster/cull.h"
#include "raster/fill_plan.h"
#include "raster/line_rows.h"
#include "raster/trapezoid.h"
#include "raster/trapezoid_rows.h"
#include "raster/triangle_draw.h"

namespace orrelin {

namespace {

// A NaN corner fails every comparison of the clip test and an infinite one can pass it; either
// would reach the setup as garbage, so such a corner counts as outside.
bool corner_outside(const Vec4 *c) {
    return transform_clip_code(c) != 0 || !std::isfinite(c->x) || !std::isfinite(c->y) ||
           !std::isfinite(c->z) || !std::isfinite(c->w);
}

// A corner so near w = 0 that 1 / w overflows gets an infinite or NaN screen position even though
// it passes the clip test; its edges would run across the whole int range, so it is dropped too.
bool screen_finite(const Vec4 *p) {
    return std::isfinite(p->x) && std::isfinite(p->y);
}

// The triangle's three edges between screen positions p1, p2, p3, end points truncated toward
// zero without the half-pixel offset of the fill, on the whole device.
inline void draw_lines_whole(Device *device, const Vec4 *p1, const Vec4 *p2, const Vec4 *p3) {
    const int x1 = trunc_to_int(p1->x), y1 = trunc_to_int(p1->y);
    const int x2 = trunc_to_int(p2->x), y2 = trunc_to_int(p2->y);
    const int x3 = trunc_to_int(p3->x), y3 = trunc_to_int(p3->y);
    const uint32_t color = device->foreground;
    device_line(device, x1, y1, x2, y2, color);
    device_line(device, x1, y1, x3, y3, color);
    device_line(device, x3, y3, x2, y2, color);
}

// The same edges on the rows among rows[0] .. rows[1] - 1.
void draw_lines(Device *device, const Vec4 *p1, const Vec4 *p2, const Vec4 *p3, const int rows[2]) {
    if (rows[0] <= 0 && rows[1] >= device->height) {
        draw_lines_whole(device, p1, p2, p3);
        return;
    }
    const int x1 = trunc_to_int(p1->x), y1 = trunc_to_int(p1->y);
    const int x2 = trunc_to_int(p2->x), y2 = trunc_to_int(p2->y);
    const int x3 = trunc_to_int(p3->x), y3 = trunc_to_int(p3->y);
    const uint32_t color = device->foreground;
    line_draw_rows(device, x1, y1, x2, y2, color, rows);
    line_draw_rows(device, x1, y1, x3, y3, color, rows);
    line_draw_rows(device, x3, y3, x2, y2, color, rows);
}

// Whether the triangle's fill can reach a row centre among rows: its trapezoids' rows all lie
// between those of its highest and lowest corners, found by the same test. Most triangles of a
// fine mesh reach none, and are passed before their set-up.
bool covers_rows(const Device *device, const Vertex *s1, const Vertex *s2, const Vertex *s3,
                 const int rows[2]) {
    const float y1 = s1->pos.y, y2 = s2->pos.y, y3 = s3->pos.y;
    const float top = y1 < y2 ? (y1 < y3 ? y1 : y3) : (y2 < y3 ? y2 : y3);
    const float bottom = y1 > y2 ? (y1 > y3 ? y1 : y3) : (y2 > y3 ? y2 : y3);
    int first, end;
    trapezoid_rows_between(device, top, bottom, &first, &end);
    first = first > rows[0] ? first : rows[0];
    end = end < rows[1] ? end : rows[1];
    return first < end;
}

} // namespace

void triangle_screen_corner(Vertex *out, const Vertex *in, const Vec4 *screen, const Vec4 *clip,
                            bool prepare) {
    *out = *in;
    out->pos = *screen;
    out->pos.w = clip->w;
    if (prepare) vertex_prepare(out);
}

DrawScope draw_scope_whole(const Device *device) {
    return {{0, device->height}, true, fill_way(device)};
}

void triangle_draw_screen(Device *device, const Vertex *s1, const Vertex *s2, const Vertex *s3,
                          const DrawScope *scope) {
    const int *rows = scope->rows;
    const int mode = device->mode;
    if ((mode & (MODE_TEXTURE | MODE_COLOR)) && covers_rows(device, s1, s2, s3, rows)) {
        TrapezoidSides sides[2];
        const int n = triangle_split(sides, s1, s2, s3);
        if (n > 0) {
            const float top = sides[0].top, bottom = sides[n - 1].bottom;
            if (scope->split && fill_may_split(device, top, bottom)) {
                Trapezoid traps[2];
                triangle_to_trapezoids(traps, s1, s2, s3);
                fill_plan_trapezoids(device, traps, n);
            } else {
                fill_sides_rows(device, &scope->way, sides, n, rows);
            }
        }
    }

    if (mode & MODE_WIREFRAME) draw_lines(device, &s1->pos, &s2->pos, &s3->pos, rows);
}

void triangle_draw_clipped(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                           const Vec4 *c1, const Vec4 *c2, const Vec4 *c3) {
    const Transform *ts = &device->transform;
    if (corner_outside(c1) || corner_outside(c2) || corner_outside(c3)) {
        if (device->clipping == CLIP_CUT) {
            const DrawScope scope = draw_scope_whole(device);
            clip_draw_triangle(device, v1, v2, v3, c1, c2, c3, &scope);
        }
        return;
    }
    // Wholly inside: drawn as it always was, whatever the clipping.
    if (device->culling != CULL_NONE && cull_drops(device->culling, c1, c2, c3)) return;

    Vec4 p1, p2, p3;
    transform_to_screen(ts, &p1, c1);
    transform_to_screen(ts, &p2, c2);
    transform_to_screen(ts, &p3, c3);
    if (!screen_finite(&p1) || !screen_finite(&p2) || !screen_finite(&p3)) return;

    if (!(device->mode & (MODE_TEXTURE | MODE_COLOR))) {
        // Lines alone read nothing of the vertices but the screen positions.
        if (device->mode & MODE_WIREFRAME) draw_lines_whole(device, &p1, &p2, &p3);
        return;
    }
    Vertex t1, t2, t3;
    triangle_screen_corner(&t1, v1, &p1, c1, true);
    triangle_screen_corner(&t2, v2, &p2, c2, true);
    triangle_screen_corner(&t3, v3, &p3, c3, true);
    const DrawScope scope = draw_scope_whole(device);
    triangle_draw_screen(device, &t1, &t2, &t3, &scope);
}

void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3) {
    const Transform *ts = &device->transform;
    Vec4 c1, c2, c3;
    transform_apply(ts, &c1, &v1->pos);
    transform_apply(ts, &c2, &v2->pos);
    transform_apply(ts, &c3, &v3->pos);
    triangle_draw_clipped(device, v1, v2, v3, &c1, &c2, &c3);
}

} // namespace orrelin
