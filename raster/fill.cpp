#include <cmath>
#include <cstddef>
#include <cstring>

#include "math/scalar.h"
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

int color_channel(float premultiplied, float inv) {
    return clamp_int(trunc_to_int((premultiplied * inv) * 255.0f), 0, 255);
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

// --- The trapezoid fill's fast path ---
//
// The trapezoid fill owns its scanline, so nothing reads the span's values after the last pixel,
// and of the ten fields a pixel reads only rhw and either u, v (texture) or r, g, b (colour).
// The fast path therefore carries just those running sums, and pos, which no pixel reads, not at
// all. Every value it does carry comes from the same float operations in the same order as
// trapezoid_edges_at, trapezoid_scanline, vertex_add and device_sample, so every pixel and every
// depth value is bit for bit the one the per-pixel record walk gives.

// What a span writes: depth only (neither fill flag), vertex colour, or texels (texture wins
// over colour, so the colour of a pixel that is then textured is never computed).
enum FillKind : int { FILL_DEPTH, FILL_COLOR, FILL_TEXTURE };

// The read fields of one vertex: rhw, then the kind's attributes.
template <int N> struct Values {
    float rhw;
    float attr[N > 0 ? N : 1] = {};
};

template <int N> void load_attributes(Values<N> *out, const Vertex *v) {
    out->rhw = v->rhw;
    if constexpr (N == 2) {
        out->attr[0] = v->uv.u;
        out->attr[1] = v->uv.v;
    } else if constexpr (N == 3) {
        out->attr[0] = v->color.r;
        out->attr[1] = v->color.g;
        out->attr[2] = v->color.b;
    }
}

// One side of a trapezoid, its differences to - from formed once: they are the same values
// vertex_lerp forms on every row.
template <int N> struct Side {
    float from_y, dy; // to.y - from.y
    float from_x, dx;
    Values<N> from, d;
};

template <int N> void side_init(Side<N> *s, const Edge *e) {
    Values<N> to;
    load_attributes(&s->from, &e->from);
    load_attributes(&to, &e->to);
    s->from_y = e->from.pos.y;
    s->dy = e->to.pos.y - e->from.pos.y;
    s->from_x = e->from.pos.x;
    s->dx = e->to.pos.x - e->from.pos.x;
    s->d.rhw = to.rhw - s->from.rhw;
    for (int k = 0; k < N; k++) s->d.attr[k] = to.attr[k] - s->from.attr[k];
}

// The side at row centre y: t = (y - from.y) / (to.y - from.y), each field (to - from) * t + from.
template <int N> void side_at(const Side<N> *s, float y, float *x, Values<N> *v) {
    float t = (y - s->from_y) / s->dy;
    *x = s->dx * t + s->from_x;
    v->rhw = s->d.rhw * t + s->from.rhw;
    for (int k = 0; k < N; k++) v->attr[k] = s->d.attr[k] * t + s->from.attr[k];
}

bool same_bits(float a, float b) {
    uint32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    return ia == ib;
}

// Nearest-texel index from c = u * tex_max_u + 0.5: trunc(c) clamped to 0..hi, NaN giving 0, as
// device_sample does it; hi is the last index as a float.
inline ptrdiff_t clamp_index(float c, float hi) {
    c = c > 0.0f ? c : 0.0f; // also NaN -> 0
    c = c < hi ? c : hi;
    return static_cast<ptrdiff_t>(c);
}

// trunc(c) clamped to 0..255, NaN giving 0: color_channel of an already scaled c = (p * inv) * 255.
inline uint32_t clamp_channel(float c) {
    c = c > 0.0f ? c : 0.0f;
    c = c < 255.0f ? c : 255.0f;
    return static_cast<uint32_t>(static_cast<int>(c));
}

// Pixels per chunk of a row: the arrays of one chunk stay in the first-level cache.
constexpr int chunk_pixels = 64;

// Pixels of one row from column x, count of them, with the span's start values and steps.
template <int Kind, int N>
void fill_row(const Device *device, int row, int x, int count, Values<N> v, const Values<N> &step) {
    uint32_t *frame = device->frame_rows[row];
    float *depth = device->depth_rows[row];
    const int width = device->width;

    // Columns left of the device only step; once a step moves no bit, no later one does.
    while (count > 0 && x < 0) {
        bool moved = !same_bits(v.rhw, v.rhw + step.rhw);
        v.rhw += step.rhw;
        for (int k = 0; k < N; k++) {
            float next = v.attr[k] + step.attr[k];
            moved = moved || !same_bits(next, v.attr[k]);
            v.attr[k] = next;
        }
        x++;
        count--;
        if (!moved) {
            int n = count < -x ? count : -x;
            x += n;
            count -= n;
        }
    }
    if (count <= 0 || x >= width) return;
    const int end = count < width - x ? x + count : width;

    float z = v.rhw;
    const float dz = step.rhw;
    if constexpr (Kind == FILL_TEXTURE) {
        // One pass: the texel fetches, not the arithmetic, set the pace here, and splitting the
        // row into passes as the colour fill does measured slower.
        float u = v.attr[0], w = v.attr[1];
        const float du = step.attr[0], dw = step.attr[1];
        uint32_t *const *texel_rows = device->texel_rows;
        const float max_u = device->tex_max_u, max_v = device->tex_max_v;
        const float col_hi = static_cast<float>(device->tex_width - 1);
        const float row_hi = static_cast<float>(device->tex_height - 1);
        for (; x < end; x++) {
            if (z >= depth[x]) {
                float inv = 1.0f / z;
                depth[x] = z;
                ptrdiff_t tx = clamp_index((u * inv) * max_u + 0.5f, col_hi);
                ptrdiff_t ty = clamp_index((w * inv) * max_v + 0.5f, row_hi);
                frame[x] = texel_rows[ty][tx];
            }
            z += dz;
            u += du;
            w += dw;
        }
        return;
    }
    if constexpr (Kind == FILL_DEPTH) {
        for (; x < end; x++) {
            if (z >= depth[x]) depth[x] = z;
            z += dz;
        }
        return;
    }

    // Colour. The running sums are a chain of dependent adds and must stay one; everything after
    // them is independent per pixel. So each chunk first walks the sums into small arrays, then
    // works on whole arrays in loops the compiler turns into vector code. The depth test, the
    // division and the conversions are the same operations, lane by lane, as the pixel walk.
    float zs[chunk_pixels], cr[chunk_pixels], cg[chunk_pixels], cb[chunk_pixels];
    float r = v.attr[0], g = v.attr[1], b = v.attr[2];
    while (x < end) {
        const int n = end - x < chunk_pixels ? end - x : chunk_pixels;
        for (int i = 0; i < n; i++) {
            zs[i] = z;
            cr[i] = r;
            cg[i] = g;
            cb[i] = b;
            z += dz;
            r += step.attr[0];
            g += step.attr[1];
            b += step.attr[2];
        }
        // The scaled channels (c * inv) * 255 of every pixel, and whether all of them lie strictly
        // between -1 and 256, where truncation alone gives 0..255 and the clamp has nothing to do
        // (the usual case). Pixels that fail the depth test are computed too, and not stored.
        int outside = 0;
        for (int i = 0; i < n; i++) {
            const float inv = 1.0f / zs[i];
            cr[i] = (cr[i] * inv) * 255.0f;
            cg[i] = (cg[i] * inv) * 255.0f;
            cb[i] = (cb[i] * inv) * 255.0f;
            outside |= !((cr[i] > -1.0f) & (cr[i] < 256.0f) & (cg[i] > -1.0f) & (cg[i] < 256.0f) &
                         (cb[i] > -1.0f) & (cb[i] < 256.0f));
        }
        // A pixel that fails the test is stored back unchanged, so the loops have no branch.
        float *dep = depth + x;
        uint32_t *fr = frame + x;
        if (outside == 0) {
            for (int i = 0; i < n; i++) {
                const float zz = zs[i], old = dep[i];
                const uint32_t pass = 0u - static_cast<uint32_t>(zz >= old); // all ones or 0
                const uint32_t c = (static_cast<uint32_t>(static_cast<int>(cr[i])) << 16) |
                                   (static_cast<uint32_t>(static_cast<int>(cg[i])) << 8) |
                                   static_cast<uint32_t>(static_cast<int>(cb[i]));
                dep[i] = zz >= old ? zz : old;
                fr[i] = (c & pass) | (fr[i] & ~pass);
            }
        } else {
            for (int i = 0; i < n; i++) {
                const float zz = zs[i], old = dep[i];
                const uint32_t pass = 0u - static_cast<uint32_t>(zz >= old);
                const uint32_t c = (clamp_channel(cr[i]) << 16) | (clamp_channel(cg[i]) << 8) |
                                   clamp_channel(cb[i]);
                dep[i] = zz >= old ? zz : old;
                fr[i] = (c & pass) | (fr[i] & ~pass);
            }
        }
        x += n;
    }
}

// device_fill_trapezoid for one fill kind: rows as trapezoid_edges_at and trapezoid_scanline
// make them, pixels as device_fill_scanline writes them.
template <int Kind, int N> void fill_trapezoid(Device *device, Trapezoid *trap) {
    const int first = trunc_to_int(trap->top + 0.5f);
    const int end = trunc_to_int(trap->bottom + 0.5f);
    Side<N> left, right;
    side_init(&left, &trap->left);
    side_init(&right, &trap->right);

    int j = first < 0 ? 0 : first;
    const int last = end < device->height ? end : device->height;
    for (; j < last; j++) {
        const float y = static_cast<float>(j) + 0.5f;
        float lx, rx;
        Values<N> l, r;
        side_at(&left, y, &lx, &l);
        side_at(&right, y, &rx, &r);
        if (lx >= rx) continue; // width 0
        int32_t x = trunc_to_int(lx + 0.5f);
        int32_t count = saturate_to_int(int64_t{trunc_to_int(rx + 0.5f)} - x);
        if (count <= 0) continue;
        const float inv = 1.0f / (rx - lx);
        Values<N> step;
        step.rhw = (r.rhw - l.rhw) * inv;
        for (int k = 0; k < N; k++) step.attr[k] = (r.attr[k] - l.attr[k]) * inv;
        fill_row<Kind, N>(device, j, x, count, l, step);
    }
    // The sides' cur fields end as the per-row walk leaves them: at the last row filled.
    if (j > (first < 0 ? 0 : first)) trapezoid_edges_at(trap, static_cast<float>(j - 1) + 0.5f);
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
        float z = p->rhw;
        if (z >= depth[x]) {
            float inv = 1.0f / z;
            depth[x] = z;
            if (mode & MODE_COLOR) {
                int r = color_channel(p->color.r, inv);
                int g = color_channel(p->color.g, inv);
                int b = color_channel(p->color.b, inv);
                frame[x] = static_cast<uint32_t>((r << 16) | (g << 8) | b);
            }
            if (mode & MODE_TEXTURE) frame[x] = device_sample(device, p->uv.u * inv, p->uv.v * inv);
        }
        vertex_add(p, &scanline->step);
    }
    // The first column at or past the right edge still takes its step, then ends the span.
    if (count > 0) vertex_add(p, &scanline->step);
}

void device_fill_trapezoid(Device *device, Trapezoid *trap) {
    // A texture with no texel cannot be sampled the fast way; the plain row walk handles it.
    const int mode = device->mode;
    const bool texture = mode & MODE_TEXTURE;
    if (texture && device->tex_width >= 1 && device->tex_height >= 1) {
        fill_trapezoid<FILL_TEXTURE, 2>(device, trap);
    } else if (!texture && (mode & MODE_COLOR)) {
        fill_trapezoid<FILL_COLOR, 3>(device, trap);
    } else if (!texture) {
        fill_trapezoid<FILL_DEPTH, 0>(device, trap);
    } else {
        int first = trunc_to_int(trap->top + 0.5f);
        int end = trunc_to_int(trap->bottom + 0.5f);
        Scanline scanline;
        // Rows above the device do nothing, so the walk starts at row 0 at the earliest.
        for (int j = first < 0 ? 0 : first; j < end && j < device->height; j++) {
            trapezoid_edges_at(trap, static_cast<float>(j) + 0.5f);
            trapezoid_scanline(trap, &scanline, j);
            device_fill_scanline(device, &scanline);
        }
    }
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
        if (n >= 1) device_fill_trapezoid(device, &traps[0]);
        if (n >= 2) device_fill_trapezoid(device, &traps[1]);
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
