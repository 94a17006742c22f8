// A whole triangle on the screen: its fill as trapezoids, then its lines.
#include "raster/stages/triangle_draw.h"

#include <cstdint>

#include "math/convert.h"
#include "raster/stages/coverage.h"
#include "raster/stages/line_rows.h"
#include "raster/trapezoid.h"

namespace orrelin {

namespace {

// The triangle's three edges between screen positions p1, p2, p3, end points truncated toward
// zero without the half-pixel offset of the fill, on the rows among rows[0] .. rows[1] - 1; on the
// whole device without the band test.
void draw_lines(Device *device, const Vec4 *p1, const Vec4 *p2, const Vec4 *p3, const int rows[2]) {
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

// Whether the triangle's fill can reach a row centre among rows: its trapezoids' rows all lie
// between those of its highest and lowest corners, found by the same test. Most triangles of a
// fine mesh reach none, and are passed before their set-up.
bool covers_rows(const Device *device, const Vertex *s1, const Vertex *s2, const Vertex *s3,
                 const int rows[2]) {
    const float y1 = s1->pos.y, y2 = s2->pos.y, y3 = s3->pos.y;
    const float top = y1 < y2 ? (y1 < y3 ? y1 : y3) : (y2 < y3 ? y2 : y3);
    const float bottom = y1 > y2 ? (y1 > y3 ? y1 : y3) : (y2 > y3 ? y2 : y3);
    int first, end;
    coverage_rows(device, top, bottom, &first, &end);
    first = first > rows[0] ? first : rows[0];
    end = end < rows[1] ? end : rows[1];
    return first < end;
}

} // namespace

void triangle_draw_screen(Device *device, const Vertex *s1, const Vertex *s2, const Vertex *s3,
                          const DrawScope *scope) {
    const int mode = device->mode;
    if ((mode & (MODE_TEXTURE | MODE_COLOR)) && covers_rows(device, s1, s2, s3, scope->rows)) {
        TrapezoidSides sides[2];
        fill_trapezoids(device, sides, triangle_split(sides, s1, s2, s3), scope);
    }
    if (mode & MODE_WIREFRAME) draw_lines(device, &s1->pos, &s2->pos, &s3->pos, scope->rows);
}

} // namespace orrelin
