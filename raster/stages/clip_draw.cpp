// A cut triangle: the polygon clipping leaves, filled as a fan and outlined.
#include "raster/stages/clip_draw.h"

#include <cmath>

#include "math/convert.h"
#include "raster/stages/clip.h"
#include "raster/stages/corners.h"
#include "raster/stages/line_rows.h"
#include "raster/stages/texel_sample.h"
#include "raster/trapezoid.h"

namespace orrelin {

namespace {

// Whether a corner of a cut polygon can be drawn: in front of the eye with a finite 1 / w, and on
// screen no farther than clip_guard viewport sizes beyond the viewport's edges, well outside the
// guard band, so that lines stay short.
bool drawable(const Transform *ts, const Vec4 *clip, const Vec4 *screen) {
    if (!(clip->w > 0.0f) || !std::isfinite(1.0f / clip->w)) return false;
    const float w = ts->viewport_w, h = ts->viewport_h;
    return screen->x >= -clip_guard * w && screen->x <= (clip_guard + 1.0f) * w &&
           screen->y >= -clip_guard * h && screen->y <= (clip_guard + 1.0f) * h;
}

void draw_polygon(Device *device, const ClipPolygon *poly, const DrawScope *scope) {
    const int *rows = scope->rows;
    const int mode = device->mode;
    const Transform *ts = &device->transform;
    const int n = poly->count;
    Vec4 screen[clip_max_corners];
    for (int i = 0; i < n; i++) {
        transform_to_screen(ts, &screen[i], &poly->corners[i].pos);
        if (!drawable(ts, &poly->corners[i].pos, &screen[i])) return;
    }

    if (mode & (MODE_TEXTURE | MODE_COLOR)) {
        Vertex t[clip_max_corners];
        for (int i = 0; i < n; i++)
            corner_screen(&t[i], &poly->corners[i], &screen[i], &poly->corners[i].pos, true);
        // The fan from the first corner: (0, 1, 2), (0, 2, 3), ... Each triangle writes at most
        // two trapezoids after those of the ones before it.
        TrapezoidSides sides[2 * (clip_max_corners - 2)];
        int count = 0;
        const bool rates = (mode & MODE_TEXTURE) && texel_sampler_footprint(device);
        for (int i = 1; i + 1 < n; i++) {
            const int added = triangle_split(sides + count, &t[0], &t[i], &t[i + 1]);
            if (rates) {
                const TexelRates down = triangle_rates_down(&t[0], &t[i], &t[i + 1]);
                for (int k = count; k < count + added; k++) sides[k].down = down;
            }
            count += added;
        }
        fill_trapezoids(device, sides, count, scope);
    }

    if (mode & MODE_WIREFRAME) {
        // The boundary only, not the fan's inner edges; end points truncated toward zero.
        for (int i = 0; i < n; i++) {
            const int j = i + 1 < n ? i + 1 : 0;
            line_draw_rows(device, trunc_to_int(screen[i].x), trunc_to_int(screen[i].y),
                           trunc_to_int(screen[j].x), trunc_to_int(screen[j].y), device->foreground,
                           rows);
        }
    }
}

} // namespace

void clip_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3,
                        const Vec4 *c1, const Vec4 *c2, const Vec4 *c3, const DrawScope *scope) {
    ClipPolygon poly;
    if (clip_triangle(&poly, v1, v2, v3, c1, c2, c3) == 0) return;
    draw_polygon(device, &poly, scope);
}

} // namespace orrelin
