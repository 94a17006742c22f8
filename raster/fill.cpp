// The two fills a program may call itself: a trapezoid, and one row's span pixel by pixel.
#include "raster/fill.h"

#include "raster/stages/coverage.h"
#include "raster/stages/fill_plan.h"
#include "raster/stages/pixel.h"
#include "raster/stages/scanline_walk.h"
#include "raster/stages/span_skip.h"
#include "raster/stages/texel_sample.h"

namespace orrelin {

void device_fill_trapezoid(Device *device, Trapezoid *trap) {
    const TrapezoidSides sides = trapezoid_sides(trap);
    const DrawScope scope = draw_scope_whole(device);
    fill_trapezoids(device, &sides, 1, &scope);
    // The sides' cur fields end as the per-row walk leaves them: at the last row filled.
    int first, end;
    coverage_rows(device, trap->top, trap->bottom, &first, &end);
    if (end > first) trapezoid_edges_at(trap, static_cast<float>(end - 1) + 0.5f);
}

namespace {

// The word of a fragment at p (inv = 1 / rhw) while alpha is on: its alpha in the top byte.
uint32_t fragment_alpha_word(const Device *device, const Vertex *p, const Vertex *step,
                             const TexelRates *down, float inv) {
    const int mode = device->mode;
    const bool carried = (mode & MODE_ALPHA) != 0;
    if (mode & (MODE_TEXTURE | MODE_COLOR)) {
        const Color *c = &p->color;
        const uint32_t color = carried ? pixel_color_alpha(c->r, c->g, c->b, c->a, inv)
                                       : pixel_color(c->r, c->g, c->b, inv) | 0xFF000000u;
        if (!(mode & MODE_TEXTURE)) return color;
        const uint32_t texel = texel_sampler_plain(device)
                                   ? texel_sample_plain(device, p->uv.u * inv, p->uv.v * inv)
                                   : texel_sample_pixel(device, p, step, down, inv);
        const uint32_t word = mode & MODE_MODULATE ? pixel_modulate(texel, color) : texel;
        return carried ? word : word | 0xFF000000u;
    }
    return 0xFF000000u;
}

// The reference walk's pixels while the alpha test or blending is on. A pixel off the frame's
// right edge ends the span as in the opaque walk.
void fill_scanline_alpha(Device *device, Scanline *scanline, const TexelRates *down, int x,
                         int count) {
    uint32_t *frame = device->frame_rows[scanline->y];
    float *depth = device->depth_rows[scanline->y];
    const int width = device->width;
    const bool depth_only = !(device->mode & (MODE_TEXTURE | MODE_COLOR));
    Vertex *p = &scanline->start;
    for (; count > 0 && x < width; x++, count--) {
        const float z = p->rhw;
        if (pixel_passes(z, depth[x])) {
            const float inv = 1.0f / z;
            if (depth_only) {
                if (device->blend == BLEND_REPLACE) depth[x] = z;
            } else {
                pixel_write_alpha(device, fragment_alpha_word(device, p, &scanline->step, down, inv),
                                  z, &frame[x], &depth[x]);
            }
        }
        vertex_add(p, &scanline->step);
    }
    if (count > 0) vertex_add(p, &scanline->step);
}

} // namespace

void fill_scanline_rates(Device *device, Scanline *scanline, const TexelRates *down) {
    uint32_t *frame = device->frame_rows[scanline->y];
    float *depth = device->depth_rows[scanline->y];
    const int width = device->width;
    const int mode = device->mode;
    int x = scanline->x;
    int count = scanline->width;
    const bool plain = texel_sampler_plain(device);

    span_skip_hidden(&scanline->start, &scanline->step, &x, &count,
                     [](Vertex *v, const Vertex *d) { vertex_add(v, d); });
    if (pixel_alpha_on(device)) {
        fill_scanline_alpha(device, scanline, down, x, count);
        return;
    }
    Vertex *p = &scanline->start;
    for (; count > 0 && x < width; x++, count--) {
        const float z = p->rhw;
        if (pixel_passes(z, depth[x])) {
            const float inv = 1.0f / z;
            depth[x] = z;
            if (mode & MODE_COLOR) frame[x] = pixel_color(p->color.r, p->color.g, p->color.b, inv);
            if (mode & MODE_TEXTURE) {
                if (plain) {
                    frame[x] = texel_sample_plain(device, p->uv.u * inv, p->uv.v * inv);
                } else {
                    const uint32_t texel =
                        texel_sample_pixel(device, p, &scanline->step, down, inv);
                    frame[x] = mode & MODE_MODULATE
                                   ? pixel_modulate(texel, pixel_color(p->color.r, p->color.g,
                                                                       p->color.b, inv))
                                   : texel;
                }
            }
        }
        vertex_add(p, &scanline->step);
    }
    // The first column at or past the right edge still takes its step, then ends the span.
    if (count > 0) vertex_add(p, &scanline->step);
}

void device_fill_scanline(Device *device, Scanline *scanline) {
    const TexelRates none = {0, 0, 0};
    fill_scanline_rates(device, scanline, &none);
}

} // namespace orrelin
