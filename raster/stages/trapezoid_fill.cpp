// The batched fill: eight rows of a trapezoid walked together, their pixels through the kernels.
#include "raster/stages/trapezoid_fill.h"

#include <cstdint>
#include <cstring>

#include "math/convert.h"
#include "raster/kernels/span_kernels.h"
#include "raster/kernels/span_sums.h"
#include "raster/stages/coverage.h"
#include "raster/stages/pixel.h"
#include "raster/stages/span_skip.h"

namespace orrelin {

namespace {

// The trapezoid fill owns its scanline, so nothing reads the span's values after the last pixel,
// and of the eleven fields a pixel reads only rhw and either u, v (texture) or r, g, b (colour).
// The fast path therefore carries just those running sums, and pos, which no pixel reads, not at
// all. Every value it does carry comes from the same float operations in the same order as
// trapezoid_edges_at, trapezoid_scanline, vertex_add and device_sample, so every pixel and every
// depth value is bit for bit the one the per-pixel record walk gives.

// What a span writes: depth only (neither fill flag), vertex colour, texels under the default
// sampler, or texels under any other (texture wins over colour, so the colour of a pixel that is
// then textured is never computed, unless it modulates the texel).
enum SpanKind : int { SPAN_DEPTH, SPAN_COLOR, SPAN_TEXTURE, SPAN_SAMPLED };

// The read fields of one vertex: rhw, then the kind's attributes: u, v (2), r, g, b (3), or u, v,
// r, g, b (5, texels modulated).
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
    } else if constexpr (N == 5) {
        out->attr[0] = v->uv.u;
        out->attr[1] = v->uv.v;
        out->attr[2] = v->color.r;
        out->attr[3] = v->color.g;
        out->attr[4] = v->color.b;
    }
}

// One side of a trapezoid, its differences to - from formed once: they are the same values
// vertex_lerp forms on every row.
template <int N> struct Side {
    float from_y, dy; // to.y - from.y
    float from_x, dx;
    Values<N> from, d;
};

template <int N> void side_init(Side<N> *s, const Vertex *from_v, const Vertex *to_v) {
    Values<N> to;
    load_attributes(&s->from, from_v);
    load_attributes(&to, to_v);
    s->from_y = from_v->pos.y;
    s->dy = to_v->pos.y - from_v->pos.y;
    s->from_x = from_v->pos.x;
    s->dx = to_v->pos.x - from_v->pos.x;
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

// One step of a span's values, as vertex_add takes it: each field plus its increment.
template <int N> void values_add(Values<N> *v, const Values<N> *step) {
    v->rhw += step->rhw;
    for (int k = 0; k < N; k++) v->attr[k] += step->attr[k];
}

uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Whether a and b hold the same bits, field by field: compared in registers, where a byte compare
// of the records would store them first and read them back in wider words, which stalls.
template <int N> bool values_same(const Values<N> &a, const Values<N> &b) {
    bool same = float_bits(a.rhw) == float_bits(b.rhw);
    for (int k = 0; k < N; k++) same = same && float_bits(a.attr[k]) == float_bits(b.attr[k]);
    return same;
}

// Queues of at most this many pixels are sampled one by one: a pixel or two cost less by the
// scalar code than a vector of mostly idle lanes.
constexpr int queue_alone = 2;

// The queue of short-span pixels under a sampler (see SampledPixels): sampled eight at a time, so
// that spans of a few pixels, of one trapezoid or of the next, share the vector work. Their depth
// is written at once and their texels later in the order they came, and the queue is emptied
// before any other frame word is written (a batch's rows, the end of the fill), so every frame
// word ends as it would have.
void queue_flush(SampledPixels *q, const SpanKernels *kernels, const SpanSampler *sampler) {
    if (q->count <= queue_alone) {
        span_kernels_portable.pixels(sampler, q);
        q->count = 0;
        return;
    }
    for (int k = q->count; k < 8; k++) {
        q->z[k] = q->z[0];
        q->u[k] = q->u[0];
        q->v[k] = q->v[0];
        q->r[k] = q->r[0];
        q->g[k] = q->g[0];
        q->b[k] = q->b[0];
        q->across_u[k] = q->across_u[0];
        q->across_v[k] = q->across_v[0];
        q->across_rhw[k] = q->across_rhw[0];
        q->down_u[k] = q->down_u[0];
        q->down_v[k] = q->down_v[0];
        q->down_rhw[k] = q->down_rhw[0];
    }
    kernels->pixels(sampler, q);
    q->count = 0;
}

template <int N>
void queue_push(SampledPixels *q, uint32_t *frame, const Values<N> &v, const Values<N> &step,
                const SpanKernels *kernels, const SpanSampler *sampler) {
    const int k = q->count++;
    q->z[k] = v.rhw;
    q->u[k] = v.attr[0];
    q->v[k] = v.attr[1];
    if constexpr (N == 5) {
        q->r[k] = v.attr[2];
        q->g[k] = v.attr[3];
        q->b[k] = v.attr[4];
    } else {
        q->r[k] = q->g[k] = q->b[k] = 0.0f;
    }
    q->across_u[k] = step.attr[0];
    q->across_v[k] = step.attr[1];
    q->across_rhw[k] = step.rhw;
    q->down_u[k] = sampler->down.u;
    q->down_v[k] = sampler->down.v;
    q->down_rhw[k] = sampler->down.rhw;
    q->frame[k] = frame;
    if (k == 7) queue_flush(q, kernels, sampler);
}

// A short span, pixel by pixel: the values the walk would give each pixel, through the kernels'
// per-pixel arithmetic (under a sampler, their texels queued). Below a few pixels the batch's
// set-up costs more than it saves.
constexpr int short_span = 8;
template <int Kind, int N>
void fill_short_span(uint32_t *frame, float *depth, int count, Values<N> v, const Values<N> &step,
                     const TexelSource *texels, [[maybe_unused]] const SpanKernels *kernels,
                     [[maybe_unused]] const SpanSampler *sampler,
                     [[maybe_unused]] SampledPixels *queue) {
    for (int i = 0; i < count; i++) {
        const float z = v.rhw;
        if (pixel_passes(z, depth[i])) {
            const float inv = 1.0f / z;
            depth[i] = z;
            if constexpr (Kind == SPAN_TEXTURE) {
                const int32_t tx =
                    pixel_texel_index((v.attr[0] * inv) * texels->max_u + 0.5f, texels->max_u);
                const int32_t ty =
                    pixel_texel_index((v.attr[1] * inv) * texels->max_v + 0.5f, texels->max_v);
                frame[i] =
                    texels->base ? texels->base[ty * texels->pitch + tx] : texels->rows[ty][tx];
            } else if constexpr (Kind == SPAN_SAMPLED) {
                queue_push(queue, frame + i, v, step, kernels, sampler);
            } else {
                frame[i] = pixel_color(v.attr[0], v.attr[1], v.attr[2], inv);
            }
        }
        values_add(&v, &step);
    }
}

// Up to eight rows of one trapezoid, filled together. A span's running sums are a chain of
// dependent adds, the one part of a pixel that cannot run beside the next pixel; walked side by
// side for eight rows, the chains overlap. Each chunk of each row then goes through the pixel
// kernels, which also keeps the texels of neighbouring rows in the cache while they are used.
// Rows never share a pixel, so the order of the work changes no result.
constexpr int batch_rows = span_rows;
template <int N> struct RowBatch {
    int rows;
    uint32_t *frame[batch_rows];
    float *depth[batch_rows];
    int count[batch_rows];
    // Lane a * batch_rows + j: value a (rhw, then the attributes) of row j. One flat array, as the
    // walk takes its lanes.
    float sum[(N + 1) * batch_rows];
    float step[(N + 1) * batch_rows];
};

template <int N>
void batch_add(RowBatch<N> *b, uint32_t *frame, float *depth, int count, const Values<N> &start,
               const Values<N> &step) {
    const int j = b->rows++;
#if defined(__GNUC__) || defined(__clang__)
    // The clear left these rows in the outer caches; asking for them now, one cache line at a
    // time, overlaps their arrival with the set-up of the batch's other rows.
    for (int i = 0; i < count && i < 256; i += 16) {
        __builtin_prefetch(frame + i, 1);
        __builtin_prefetch(depth + i, 1);
    }
#endif
    b->frame[j] = frame;
    b->depth[j] = depth;
    b->count[j] = count;
    b->sum[j] = start.rhw;
    b->step[j] = step.rhw;
    for (int k = 0; k < N; k++) {
        b->sum[(k + 1) * batch_rows + j] = start.attr[k];
        b->step[(k + 1) * batch_rows + j] = step.attr[k];
    }
}

// Fills the batch's rows, one chunk of each row at a time, and leaves the batch empty with every
// lane at zero.
template <int Kind, int N>
void batch_fill(RowBatch<N> *b, const SpanKernels *kernels, const TexelSource *texels,
                const SpanSampler *sampler) {
    // The walked values, lane by lane as in the batch: row j's value a is sums[a * batch_rows + j].
    alignas(32) float sums[(N + 1) * batch_rows][span_chunk];
    for (;;) {
        int most = 0;
        for (int j = 0; j < b->rows; j++) {
            const int m = b->count[j] < span_chunk ? b->count[j] : span_chunk;
            most = m > most ? m : most;
        }
        if (most == 0) break;
        // The kernels read whole groups of eight. A row that goes on to the next chunk has made
        // most = span_chunk, so rounding up only walks past the end of rows that finish here.
        const int n = (most + 7) & ~7;
        kernels->walk(sums, (N + 1) * batch_rows, n, b->sum, b->step);
        SpanChunk chunk;
        chunk.rows = b->rows;
        for (int j = 0; j < b->rows; j++) {
            chunk.frame[j] = b->frame[j];
            chunk.depth[j] = b->depth[j];
            chunk.n[j] = b->count[j] < span_chunk ? b->count[j] : span_chunk;
            if constexpr (Kind == SPAN_SAMPLED)
                chunk.across[j] = {b->step[batch_rows + j], b->step[2 * batch_rows + j],
                                   b->step[j]};
        }
        if constexpr (Kind == SPAN_TEXTURE) {
            kernels->texture(texels, &chunk, sums, sums + batch_rows, sums + 2 * batch_rows);
        } else if constexpr (Kind == SPAN_SAMPLED) {
            const bool modulate = N == 5;
            kernels->sampled(sampler, &chunk, sums, sums + batch_rows, sums + 2 * batch_rows,
                             modulate ? sums + 3 * batch_rows : nullptr,
                             modulate ? sums + 4 * batch_rows : nullptr,
                             modulate ? sums + 5 * batch_rows : nullptr);
        } else {
            kernels->color(&chunk, sums, sums + batch_rows, sums + 2 * batch_rows,
                           sums + 3 * batch_rows);
        }
        for (int j = 0; j < b->rows; j++) {
            const int m = chunk.n[j];
            b->frame[j] += m;
            b->depth[j] += m;
            b->count[j] -= m;
            // A finished row's lane rests at zero, where walking on costs nothing unusual.
            if (m > 0 && b->count[j] == 0)
                for (int a = 0; a <= N; a++)
                    b->sum[a * batch_rows + j] = b->step[a * batch_rows + j] = 0.0f;
        }
    }
    b->rows = 0;
}

// device_fill_trapezoid for one fill kind, on the rows among rows[0] .. rows[1] - 1: rows as
// trapezoid_edges_at and trapezoid_scanline make them, pixels as device_fill_scanline writes them.
template <int Kind, int N>
void fill_trapezoid(Device *device, const TrapezoidSides *trap, const int rows[2],
                    const SpanKernels *kernels, const TexelSource *texels,
                    const SpanSampler *way_sampler, SampledPixels *queue) {
    int first, end;
    coverage_rows(device, trap->top, trap->bottom, &first, &end);
    if (first < rows[0]) first = rows[0];
    if (end > rows[1]) end = rows[1];
    if (first >= end) return;
    Side<N> left, right;
    side_init(&left, trap->left_from, trap->left_to);
    side_init(&right, trap->right_from, trap->right_to);
    // Zeroed when the first long span comes: the walk reads every lane, the unused ones too.
    RowBatch<N> batch;
    bool batch_zeroed = false;
    const int width = device->width;
    // The sampler with this trapezoid's rates down.
    SpanSampler sampler_here;
    const SpanSampler *sampler = nullptr;
    if constexpr (Kind == SPAN_SAMPLED) {
        sampler_here = *way_sampler;
        sampler_here.down = trap->down;
        sampler = &sampler_here;
    }

    for (int j = first; j < end; j++) {
        const float y = static_cast<float>(j) + 0.5f;
        float lx, rx;
        Values<N> l, r;
        side_at(&left, y, &lx, &l);
        side_at(&right, y, &rx, &r);
        if (coverage_none(lx, rx)) continue;
        int32_t x = coverage_first(lx);
        int32_t count = coverage_count(x, rx);
        if (count <= 0) continue;
        const float inv = 1.0f / (rx - lx);
        Values<N> step;
        step.rhw = (r.rhw - l.rhw) * inv;
        for (int k = 0; k < N; k++) step.attr[k] = (r.attr[k] - l.attr[k]) * inv;

        span_skip_hidden(
            &l, &step, &x, &count, [](Values<N> *v, const Values<N> *d) { values_add(v, d); },
            [](const Values<N> &a, const Values<N> &b) { return values_same(a, b); });
        if (count <= 0 || x >= width) continue;
        if (count > width - x) count = width - x;
        uint32_t *frame = device->frame_rows[j] + x;
        float *depth = device->depth_rows[j] + x;
        if constexpr (Kind == SPAN_DEPTH) {
            float z = l.rhw;
            for (int i = 0; i < count; i++, z += step.rhw)
                if (pixel_passes(z, depth[i])) depth[i] = z;
        } else if (count <= short_span) {
            fill_short_span<Kind, N>(frame, depth, count, l, step, texels, kernels, sampler,
                                     queue);
        } else {
            if (!batch_zeroed) {
                batch = RowBatch<N>{};
                batch_zeroed = true;
            }
            batch_add(&batch, frame, depth, count, l, step);
            if (batch.rows == batch_rows) {
                if constexpr (Kind == SPAN_SAMPLED)
                    if (queue->count > 0) queue_flush(queue, kernels, sampler);
                batch_fill<Kind, N>(&batch, kernels, texels, sampler);
            }
        }
    }
    if constexpr (Kind != SPAN_DEPTH)
        if (batch_zeroed && batch.rows > 0) {
            if constexpr (Kind == SPAN_SAMPLED)
                if (queue->count > 0) queue_flush(queue, kernels, sampler);
            batch_fill<Kind, N>(&batch, kernels, texels, sampler);
        }
}

} // namespace

void trapezoid_fill_texture(Device *device, const TrapezoidSides *trap, const int rows[2],
                            const SpanKernels *kernels, const TexelSource *texels) {
    fill_trapezoid<SPAN_TEXTURE, 2>(device, trap, rows, kernels, texels, nullptr, nullptr);
}

void trapezoid_fill_sampled(Device *device, const TrapezoidSides *trap, const int rows[2],
                            const SpanKernels *kernels, const SpanSampler *sampler,
                            SampledPixels *queue) {
    if (sampler->modulate)
        fill_trapezoid<SPAN_SAMPLED, 5>(device, trap, rows, kernels, nullptr, sampler, queue);
    else
        fill_trapezoid<SPAN_SAMPLED, 2>(device, trap, rows, kernels, nullptr, sampler, queue);
}

void trapezoid_fill_sampled_end(const SpanKernels *kernels, const SpanSampler *sampler,
                                SampledPixels *queue) {
    if (queue->count > 0) queue_flush(queue, kernels, sampler);
}

void trapezoid_fill_color(Device *device, const TrapezoidSides *trap, const int rows[2],
                          const SpanKernels *kernels) {
    fill_trapezoid<SPAN_COLOR, 3>(device, trap, rows, kernels, nullptr, nullptr, nullptr);
}

void trapezoid_fill_depth(Device *device, const TrapezoidSides *trap, const int rows[2]) {
    fill_trapezoid<SPAN_DEPTH, 0>(device, trap, rows, nullptr, nullptr, nullptr, nullptr);
}

} // namespace orrelin
