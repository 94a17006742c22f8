#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "math/convert.h"
#include "raster/device_threads.h"
#include "raster/pixel.h"
#include "raster/row_claims.h"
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

// The trapezoid's rows among rows[0] .. rows[1] - 1, each through trapezoid_edges_at,
// trapezoid_scanline and device_fill_scanline: the fill the batched paths are measured against.
// It walks a copy, whose cur fields are this thread's own.
void fill_reference(Device *device, const Trapezoid *trap, const int rows[2]) {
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

// Rows a thread takes at a time, from its own band of the device first (see RowClaims).
constexpr int claim_rows = 8;

// count trapezoids drawn with the same texture, which is looked up once.
struct FillJob {
    Device *device;
    const Trapezoid *traps;
    int count;
    const SpanKernels *kernels; // null for the reference walk
    TexelSource texels;
    RowClaims claims;
};

// Every trapezoid of the job on the rows among rows[0] .. rows[1] - 1, in the job's order, so a
// row sees the trapezoids in the order they were given, whichever thread draws it.
void fill_rows(const FillJob *job, const int rows[2]) {
    Device *device = job->device;
    const int mode = device->mode;
    for (int i = 0; i < job->count; i++) {
        const Trapezoid *trap = &job->traps[i];
        if (job->kernels == nullptr)
            fill_reference(device, trap, rows);
        else if (mode & MODE_TEXTURE)
            trapezoid_fill_texture(device, trap, rows, job->kernels, &job->texels);
        else if (mode & MODE_COLOR)
            trapezoid_fill_color(device, trap, rows, job->kernels);
        else
            trapezoid_fill_depth(device, trap, rows);
    }
}

// One thread's part of the job: claim_rows rows at a time until none are left.
void fill_part(void *context) {
    FillJob *job = static_cast<FillJob *>(context);
    const int slot = device_threads_slot();
    int rows[2];
    while (row_claims_take(&job->claims, slot, rows)) fill_rows(job, rows);
}

// Where an edge is at row centre y, for the estimate of a trapezoid's work only.
float edge_x(const Edge *e, float y) {
    const float dy = e->to.pos.y - e->from.pos.y;
    const float t = dy != 0.0f ? (y - e->from.pos.y) / dy : 0.0f;
    return e->from.pos.x + (e->to.pos.x - e->from.pos.x) * t;
}

// The rows of all the job's trapezoids, rows_out[0] .. rows_out[1] - 1, and how many threads they
// are worth: a bound on their pixels counts each row as wide as the trapezoid's wider end, at most
// the device's width.
int fill_plan(const FillJob *job, int rows_out[2]) {
    Device *device = job->device;
    int first_all = device->height, end_all = 0, rows = 0;
    int64_t pixels = 0;
    for (int i = 0; i < job->count; i++) {
        const Trapezoid *trap = &job->traps[i];
        int first, end;
        trapezoid_rows(device, trap, &first, &end);
        if (end <= first) continue;
        first_all = first < first_all ? first : first_all;
        end_all = end > end_all ? end : end_all;
        const float top = static_cast<float>(first) + 0.5f, bottom = static_cast<float>(end) - 0.5f;
        const float top_width = std::fabs(edge_x(&trap->right, top) - edge_x(&trap->left, top));
        const float bottom_width =
            std::fabs(edge_x(&trap->right, bottom) - edge_x(&trap->left, bottom));
        const float widest = top_width > bottom_width ? top_width : bottom_width;
        // NaN and anything wider than the device count as the device's width.
        const int64_t width = widest < static_cast<float>(device->width)
                                  ? static_cast<int64_t>(widest) + 1
                                  : int64_t{device->width};
        rows += end - first;
        pixels += width * (end - first);
    }
    rows_out[0] = first_all;
    rows_out[1] = end_all;
    return device_threads_parts(device->threads, rows, pixels);
}

void fill_trapezoids(Device *device, Trapezoid *traps, int count) {
    FillJob job{device, traps, count, span_kernels_for(device->fill), {}, {}};
    if (job.kernels && (device->mode & MODE_TEXTURE)) job.texels = trapezoid_texels(device);
    int span[2] = {0, 0};
    const int parts = device->threads ? fill_plan(&job, span) : 1;
    if (parts <= 1) {
        const int rows[2] = {0, device->height};
        fill_rows(&job, rows);
    } else {
        // Every thread comes, to draw the rows of its own band.
        const int threads = device_threads_count(device->threads);
        row_claims_init(&job.claims, threads, device->height, span[0], span[1], claim_rows);
        device_threads_run(device->threads, threads, fill_part, &job);
    }
    // The sides' cur fields end as the per-row walk leaves them: at the last row filled.
    for (int i = 0; i < count; i++) {
        int first, end;
        trapezoid_rows(device, &traps[i], &first, &end);
        if (end > first) trapezoid_edges_at(&traps[i], static_cast<float>(end - 1) + 0.5f);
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
