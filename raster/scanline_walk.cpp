/*
 * Fills a trapezoid one pixel at a time. For each row the sides are evaluated first, because the
 * scanline is built from their cur vertices. The scanline is then walked with a depth test, its
 * start vertex serving as the running value, so a filled scanline no longer holds its first pixel.
 */
#include "raster/scanline_walk.h"

#include "raster/fill.h"
#include "raster/pixel.h"
#include "raster/span_skip.h"
#include "raster/trapezoid_rows.h"

namespace orrelin {

void device_fill_scanline(Device *device, Scanline *scanline) {
    uint32_t *frame = device->frame_rows[scanline->y];
    float *depth = device->depth_rows[scanline->y];
    const int width = device->width;
    const int mode = device->mode;
    int x = scanline->x;
    int count = scanline->width;

    // On return x is at least 0 or count is 0, which keeps the indexing below from going negative:
    // x = -3 with 10 pixels becomes x = 0 with 7.
    span_skip_hidden(&scanline->start, &scanline->step, &x, &count,
                     [](Vertex *v, const Vertex *d) { vertex_add(v, d); });
    Vertex *p = &scanline->start;
    for (; count > 0 && x < width; x++, count--) {
        const float z = p->rhw;
        if (pixel_passes(z, depth[x])) {
            const float inv = 1.0f / z;
            depth[x] = z;
            if (mode & MODE_COLOR) frame[x] = pixel_color(p->color.r, p->color.g, p->color.b, inv);
            // With both flags set the texel replaces the colour; with neither, only depth is
            // written.
            if (mode & MODE_TEXTURE) frame[x] = device_sample(device, p->uv.u * inv, p->uv.v * inv);
        }
        vertex_add(p, &scanline->step);
    }
    // The first column at or past the right edge still takes its step, then ends the span.
    if (count > 0) vertex_add(p, &scanline->step);
}

void scanline_walk_trapezoid(Device *device, const Trapezoid *trap, const int rows[2]) {
    Trapezoid walk = *trap;
    Scanline scanline;
    int first, end;
    trapezoid_rows(device, trap, &first, &end);
    if (first < rows[0]) first = rows[0];
    if (end > rows[1]) end = rows[1];
    for (int j = first; j < end; j++) {
        trapezoid_edges_at(&walk, static_cast<float>(j) + 0.5f);
        trapezoid_scanline(&walk, &scanline, j);
        device_fill_scanline(device, &scanline);
    }
}

} // namespace orrelin
