#include <cmath>
#include <cstddef>
#include <cstring>

#include "math/convert.h"
#include "raster/pixel.h"
#include "raster/span_kernels.h"
#include "raster/trapezoid_fill.h"
#include "raster/triangle.h"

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

void to_screen_vertex(Vertex *out, const Vertex *in, const Vec4 *screen, const Vec4 *clip) {
    *out = *in;
    out->pos = *screen;
    out->pos.w = clip->w;
    vertex_prepare(out);
}

// Steps the attributes across the columns left of the device without touching any pixel. Once an
// increment leaves every bit of the record unchanged, all later ones do too, so the rest of the
// hidden columns are skipped at once: the result is the same as stepping one by one.
void skip_hidden_columns(Scanline *s, int *x, int *count) {
    while (*count > 0 && *x < 0) {
        Vertex before = s->start;
        vertex_add(&s->start, &s->step);
        (*x)++;
        (*count)--;
        if (std::memcmp(&before, &s->start, sizeof before) == 0) {
            int n = *count < -*x ? *count : -*x;
            *x += n;
            *count -= n;
        }
    }
}

} // namespace

void device_fill_scanline(Device *device, Scanline *scanline) {
    uint32_t *frame = device->frame_rows[scanline->y];
    float *depth = device->depth_rows[scanline->y];
    const int width = device->width;
    const int mode = device->mode;
    int x = scanline->x;
    int count = scanline->width;

    skip_hidden_columns(scanline, &x, &count);
    Vertex *p = &scanline->start;
    for (; count > 0 && x < width; x++, count--) {
        const float z = p->rhw;
        if (pixel_passes(z, depth[x])) {
            const float inv = 1.0f / z;
            depth[x] = z;
            if (mode & MODE_COLOR) frame[x] = pixel_color(p->color.r, p->color.g, p->color.b, inv);
            if (mode & MODE_TEXTURE) frame[x] = device_sample(device, p->uv.u * inv, p->uv.v * inv);
        }
        vertex_add(p, &scanline->step);
    }
    // The first column at or past the right edge still takes its step, then ends the span.
    if (count > 0) vertex_add(p, &scanline->step);
}

namespace {

// Every row through trapezoid_edges_at, trapezoid_scanline and device_fill_scanline: the fill the
// batched paths are measured against. Rows above the device do nothing, so the walk starts at
// row 0 at the earliest.
void fill_reference(Device *device, Trapezoid *trap) {
    const int first = trunc_to_int(trap->top + 0.5f);
    const int end = trunc_to_int(trap->bottom + 0.5f);
    Scanline scanline;
    for (int j = first < 0 ? 0 : first; j < end && j < device->height; j++) {
        trapezoid_edges_at(trap, static_cast<float>(j) + 0.5f);
        trapezoid_scanline(trap, &scanline, j);
        device_fill_scanline(device, &scanline);
    }
}

// device_fill_trapezoid for count trapezoids drawn with the same texture, which is looked up once.
void fill_trapezoids(Device *device, Trapezoid *traps, int count) {
    const SpanKernels *kernels = span_kernels_for(device->fill);
    const int mode = device->mode;
    if (kernels == nullptr) {
        for (int i = 0; i < count; i++) fill_reference(device, &traps[i]);
    } else if (mode & MODE_TEXTURE) {
        const TexelSource texels = trapezoid_texels(device);
        for (int i = 0; i < count; i++) trapezoid_fill_texture(device, &traps[i], kernels, &texels);
    } else if (mode & MODE_COLOR) {
        for (int i = 0; i < count; i++) trapezoid_fill_color(device, &traps[i], kernels);
    } else {
        for (int i = 0; i < count; i++) trapezoid_fill_depth(device, &traps[i]);
    }
}

} // namespace

void device_fill_trapezoid(Device *device, Trapezoid *trap) {
    fill_trapezoids(device, trap, 1);
}

void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3) {
    const int mode = device->mode;
    const Transform *ts = &device->transform;

    Vec4 c1, c2, c3;
    transform_apply(ts, &c1, &v1->pos);
    transform_apply(ts, &c2, &v2->pos);
    transform_apply(ts, &c3, &v3->pos);
    if (corner_outside(&c1) || corner_outside(&c2) || corner_outside(&c3)) return;

    Vec4 p1, p2, p3;
    transform_to_screen(ts, &p1, &c1);
    transform_to_screen(ts, &p2, &c2);
    transform_to_screen(ts, &p3, &c3);
    if (!screen_finite(&p1) || !screen_finite(&p2) || !screen_finite(&p3)) return;

    if (mode & (MODE_TEXTURE | MODE_COLOR)) {
        Vertex t1, t2, t3;
        to_screen_vertex(&t1, v1, &p1, &c1);
        to_screen_vertex(&t2, v2, &p2, &c2);
        to_screen_vertex(&t3, v3, &p3, &c3);
        Trapezoid traps[2];
        int n = triangle_to_trapezoids(traps, &t1, &t2, &t3);
        if (n > 0) fill_trapezoids(device, traps, n);
    }

    if (mode & MODE_WIREFRAME) {
        // End points are truncated toward zero, without the half-pixel offset of the fill.
        int x1 = trunc_to_int(p1.x), y1 = trunc_to_int(p1.y);
        int x2 = trunc_to_int(p2.x), y2 = trunc_to_int(p2.y);
        int x3 = trunc_to_int(p3.x), y3 = trunc_to_int(p3.y);
        device_line(device, x1, y1, x2, y2, device->foreground);
        device_line(device, x1, y1, x3, y3, device->foreground);
        device_line(device, x3, y3, x2, y2, device->foreground);
    }
}
