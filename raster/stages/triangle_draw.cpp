// A whole triangle on the screen: its fill as trapezoids, then its lines.
#include "raster/stages/triangle_draw.h"

#include <cstdint>

#include "raster/stages/coverage.h"
#include "raster/stages/texel_sample.h"
#include "raster/trapezoid.h"

namespace orrelin {

namespace {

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
        const int count = triangle_split(sides, s1, s2, s3);
        if ((mode & MODE_TEXTURE) && texel_sampler_footprint(device))
            sides[0].down = sides[1].down = triangle_rates_down(s1, s2, s3);
        fill_trapezoids(device, sides, count, scope);
    }
    if (mode & MODE_WIREFRAME)
        triangle_draw_lines(device, &s1->pos, &s2->pos, &s3->pos, scope->rows);
}

} // namespace orrelin
