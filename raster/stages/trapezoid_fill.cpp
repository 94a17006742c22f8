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
#include "raster/stages/texel_sample.h"

namespace orrelin {

namespace {

// The trapezoid fill owns its scanline, so nothing reads the span's values after the last pixel,
// and of the eleven fields a pixel reads only rhw and either u, v (texture) or r, g, b (colour),
// with a where alpha is carried.
// The fast path therefore carries just those running sums, and pos, which no pixel reads, not at
// all. Every value it does carry comes from the same float operations in the same order as
// trapezoid_edges_at, trapezoid_scanline, vertex_add and device_sample, so every pixel and every
// depth value is bit for bit the one the per-pixel record walk gives.

// What a span writes: depth only (neither fill flag), vertex colour, texels under the default
// sampler, or texels under any other (texture wins over colour, so the colour of a pixel that is
// then textured is never computed, unless it modulates the texel).
enum SpanKind : int { SPAN_DEPTH, SPAN_COLOR, SPAN_TEXTURE, SPAN_SAMPLED };

// The read fields of one vertex: rhw, then the kind's attributes: u, v (2), r, g, b (3), or u, v,
// r, g, b (5, texels modulated); while alpha is carried, r, g, b, a (4) or u, v, r, g, b, a (6).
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
    } else if constexpr (N == 4) {
        out->attr[0] = v->color.r;
        out->attr[1] = v->color.g;
        out->attr[2] = v->color.b;
        out->attr[3] = v->color.a;
    } else if constexpr (N >= 5) {
        out->attr[0] = v->uv.u;
        out->attr[1] = v->uv.v;
        out->attr[2] = v->color.r;
        out->attr[3] = v->color.g;
        out->attr[4] = v->color.b;
        if constexpr (N == 6) out->attr[5] = v->color.a;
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

// The queued pixels' texels, landed in the queue's words, meeting the frame in the order they
// came (pixel_alpha_write; blending writes no depth).
void queue_blend(SampledPixels *q, const SpanAlpha *alpha) {
    const bool colored = alpha->shade != ALPHA_SHADE_TEXEL;
    for (int k = 0; k < q->count; k++) {
        const float inv = 1.0f / q->z[k];
        const uint32_t word =
            pixel_alpha_word(alpha->shade, alpha->carried, q->word[k], colored ? q->r[k] : 0.0f,
                             colored ? q->g[k] : 0.0f, colored ? q->b[k] : 0.0f, q->a[k], inv);
        pixel_alpha_write(alpha->blend, alpha->cutoff, word, q->z[k], q->target[k], nullptr);
    }
}

// The queue of short-span pixels under a sampler (see SampledPixels): sampled eight at a time, so
// that spans of a few pixels, of one trapezoid or of the next, share the vector work. Their depth
// is written at once (while blending, not at all) and their texels later in the order they came,
// and the queue is emptied before any other frame word is written (a batch's rows, the end of the
// fill), so every frame word ends as it would have. While blending (alpha set) they then meet the
// frame in that order.
void queue_flush(SampledPixels *q, const SpanKernels *kernels, const SpanSampler *sampler,
                 const SpanAlpha *alpha) {
    if (q->count <= queue_alone) {
        span_kernels_portable.pixels(sampler, q);
        if (alpha) queue_blend(q, alpha);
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
    if (alpha) queue_blend(q, alpha);
    q->count = 0;
}

template <int N>
void queue_push(SampledPixels *q, uint32_t *frame, const Values<N> &v, const Values<N> &step,
                const SpanKernels *kernels, const SpanSampler *sampler, const SpanAlpha *alpha) {
    const int k = q->count++;
    q->z[k] = v.rhw;
    q->u[k] = v.attr[0];
    q->v[k] = v.attr[1];
    if constexpr (N >= 5) {
        q->r[k] = v.attr[2];
        q->g[k] = v.attr[3];
        q->b[k] = v.attr[4];
    } else {
        q->r[k] = q->g[k] = q->b[k] = 0.0f;
    }
    if constexpr (N == 6) q->a[k] = v.attr[5];
    q->across_u[k] = step.attr[0];
    q->across_v[k] = step.attr[1];
    q->across_rhw[k] = step.rhw;
    q->down_u[k] = sampler->down.u;
    q->down_v[k] = sampler->down.v;
    q->down_rhw[k] = sampler->down.rhw;
    q->frame[k] = frame;
    if (alpha) {
        q->target[k] = frame;
        q->frame[k] = &q->word[k];
        if constexpr (N != 6) q->a[k] = 0.0f;
    }
    if (k == 7) queue_flush(q, kernels, sampler, alpha);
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
                queue_push(queue, frame + i, v, step, kernels, sampler, nullptr);
            } else {
                frame[i] = pixel_color(v.attr[0], v.attr[1], v.attr[2], inv);
            }
        }
        values_add(&v, &step);
    }
}

// A short span while alpha is on: each pixel that passes the depth test takes its word and meets
// the frame at once, except that while blending a sampled texel waits in the queue (blending
// writes no depth, so no later pixel's depth test depends on it). Under the alpha test alone a
// kept pixel writes its depth, which the next fragment's test reads: its texel cannot wait.
template <int Kind, int N>
void fill_short_span_alpha(uint32_t *frame, float *depth, int count, Values<N> v,
                           const Values<N> &step, const TexelSource *texels,
                           [[maybe_unused]] const SpanKernels *kernels,
                           [[maybe_unused]] const SpanSampler *sampler,
                           [[maybe_unused]] SampledPixels *queue, const SpanAlpha *alpha) {
    const bool blending = alpha->blend != BLEND_REPLACE;
    for (int i = 0; i < count; i++) {
        const float z = v.rhw;
        if (pixel_passes(z, depth[i])) {
            const float inv = 1.0f / z;
            uint32_t texel = 0;
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            if constexpr (Kind == SPAN_TEXTURE) {
                const int32_t tx =
                    pixel_texel_index((v.attr[0] * inv) * texels->max_u + 0.5f, texels->max_u);
                const int32_t ty =
                    pixel_texel_index((v.attr[1] * inv) * texels->max_v + 0.5f, texels->max_v);
                texel = texels->base ? texels->base[ty * texels->pitch + tx] : texels->rows[ty][tx];
            } else if constexpr (Kind == SPAN_SAMPLED) {
                if (blending) {
                    queue_push(queue, frame + i, v, step, kernels, sampler, alpha);
                    values_add(&v, &step);
                    continue;
                }
                const TexelRates across = {step.attr[0], step.attr[1], step.rhw};
                texel = texel_sample_at(sampler->device, v.attr[0], v.attr[1], inv, &across,
                                        &sampler->down);
                if constexpr (N >= 5) {
                    r = v.attr[2];
                    g = v.attr[3];
                    b = v.attr[4];
                }
                if constexpr (N == 6) a = v.attr[5];
            } else {
                r = v.attr[0];
                g = v.attr[1];
                b = v.attr[2];
                if constexpr (N == 4) a = v.attr[3];
            }
            const uint32_t word =
                pixel_alpha_word(alpha->shade, alpha->carried, texel, r, g, b, a, inv);
            pixel_alpha_write(alpha->blend, alpha->cutoff, word, z, frame + i, depth + i);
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

// One chunk while alpha is on: texels alone under the default sampler in one pass; any other
// shade's texels fetched into words (the depth test against depths, a copy), then every pixel
// through the alpha kernel.
template <int Kind, int N>
void fill_chunk_alpha(const SpanChunk *chunk, const SpanKernels *kernels, const TexelSource *texels,
                      const SpanSampler *sampler, const SpanAlpha *alpha, float (*sums)[span_chunk],
                      uint32_t (*words)[span_chunk], float (*depths)[span_chunk]) {
    if constexpr (Kind == SPAN_COLOR) {
        kernels->alpha(alpha, chunk, sums, nullptr, sums + batch_rows, sums + 2 * batch_rows,
                       sums + 3 * batch_rows, N == 4 ? sums + 4 * batch_rows : nullptr);
    } else if (Kind == SPAN_TEXTURE && alpha->shade == ALPHA_SHADE_TEXEL) {
        kernels->alpha_texture(alpha, texels, chunk, sums, sums + batch_rows,
                               sums + 2 * batch_rows);
    } else {
        SpanChunk fetch = *chunk;
        for (int j = 0; j < chunk->rows; j++) {
            fetch.frame[j] = words[j];
            fetch.depth[j] = depths[j];
            std::memcpy(depths[j], chunk->depth[j], sizeof(float) * chunk->n[j]);
        }
        if constexpr (Kind == SPAN_TEXTURE)
            kernels->texture(texels, &fetch, sums, sums + batch_rows, sums + 2 * batch_rows);
        else
            kernels->sampled(sampler, &fetch, sums, sums + batch_rows, sums + 2 * batch_rows,
                             nullptr, nullptr, nullptr);
        const bool colored = N >= 5;
        kernels->alpha(alpha, chunk, sums, words, colored ? sums + 3 * batch_rows : nullptr,
                       colored ? sums + 4 * batch_rows : nullptr,
                       colored ? sums + 5 * batch_rows : nullptr,
                       N == 6 ? sums + 6 * batch_rows : nullptr);
    }
}

// Fills the batch's rows, one chunk of each row at a time, and leaves the batch empty with every
// lane at zero.
// While alpha is on (alpha set), the kernels fetch the chunk's texels into words of their own,
// their depth test made against a copy of the depth, and the alpha kernel then writes the frame
// and the depth.
template <int Kind, int N, bool Alpha>
void batch_fill(RowBatch<N> *b, const SpanKernels *kernels, const TexelSource *texels,
                const SpanSampler *sampler, const SpanAlpha *alpha) {
    // The walked values, lane by lane as in the batch: row j's value a is sums[a * batch_rows + j].
    alignas(32) float sums[(N + 1) * batch_rows][span_chunk];
    constexpr int fetched = Alpha && Kind != SPAN_COLOR ? batch_rows : 1;
    [[maybe_unused]] alignas(32) uint32_t words[fetched][span_chunk];
    [[maybe_unused]] alignas(32) float depths[fetched][span_chunk];
    // Zeroed once: lanes the kernels pass over hold a defined word, which the alpha kernel reads
    // and then leaves unused. Texels alone are fetched in the alpha pass and need none.
    if constexpr (Alpha)
        if (Kind != SPAN_TEXTURE || alpha->shade != ALPHA_SHADE_TEXEL)
            std::memset(words, 0, sizeof words);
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
        if constexpr (Alpha) {
            fill_chunk_alpha<Kind, N>(&chunk, kernels, texels, sampler, alpha, sums, words, depths);
        } else if constexpr (Kind == SPAN_TEXTURE) {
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
template <int Kind, int N, bool Alpha>
void fill_trapezoid(Device *device, const TrapezoidSides *trap, const int rows[2],
                    const SpanKernels *kernels, const TexelSource *texels,
                    const SpanSampler *way_sampler, SampledPixels *queue, const SpanAlpha *alpha) {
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

    // Texels alone under the alpha test or a blend go to the batch however short: the one-pass
    // alpha kernel tests eight depths at once where the pixel loop would guess each test's
    // outcome, and with scattered triangles those guesses often fail on a depth still on its way.
    const int short_limit =
        Kind == SPAN_TEXTURE && Alpha && alpha->shade == ALPHA_SHADE_TEXEL ? 0 : short_span;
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
        } else if (count <= short_limit) {
            if constexpr (Alpha)
                fill_short_span_alpha<Kind, N>(frame, depth, count, l, step, texels, kernels,
                                               sampler, queue, alpha);
            else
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
                    if (queue->count > 0) queue_flush(queue, kernels, sampler, alpha);
                batch_fill<Kind, N, Alpha>(&batch, kernels, texels, sampler, alpha);
            }
        }
    }
    if constexpr (Kind != SPAN_DEPTH)
        if (batch_zeroed && batch.rows > 0) {
            if constexpr (Kind == SPAN_SAMPLED)
                if (queue->count > 0) queue_flush(queue, kernels, sampler, alpha);
            batch_fill<Kind, N, Alpha>(&batch, kernels, texels, sampler, alpha);
        }
}

} // namespace

void trapezoid_fill_texture(Device *device, const TrapezoidSides *trap, const int rows[2],
                            const SpanKernels *kernels, const TexelSource *texels,
                            const SpanAlpha *alpha) {
    if (alpha)
        fill_trapezoid<SPAN_TEXTURE, 2, true>(device, trap, rows, kernels, texels, nullptr, nullptr,
                                              alpha);
    else
        fill_trapezoid<SPAN_TEXTURE, 2, false>(device, trap, rows, kernels, texels, nullptr,
                                               nullptr, nullptr);
}

void trapezoid_fill_sampled(Device *device, const TrapezoidSides *trap, const int rows[2],
                            const SpanKernels *kernels, const SpanSampler *sampler,
                            SampledPixels *queue, const SpanAlpha *alpha) {
    if (!alpha) {
        if (sampler->modulate)
            fill_trapezoid<SPAN_SAMPLED, 5, false>(device, trap, rows, kernels, nullptr, sampler,
                                                   queue, nullptr);
        else
            fill_trapezoid<SPAN_SAMPLED, 2, false>(device, trap, rows, kernels, nullptr, sampler,
                                                   queue, nullptr);
    } else if (alpha->shade == ALPHA_SHADE_COLOR || alpha->shade == ALPHA_SHADE_TEXEL) {
        fill_trapezoid<SPAN_SAMPLED, 2, true>(device, trap, rows, kernels, nullptr, sampler, queue,
                                              alpha);
    } else if (alpha->carried) {
        // The alpha kernel modulates (the sampler's own flag is off), by r, g, b and a.
        fill_trapezoid<SPAN_SAMPLED, 6, true>(device, trap, rows, kernels, nullptr, sampler, queue,
                                              alpha);
    } else {
        fill_trapezoid<SPAN_SAMPLED, 5, true>(device, trap, rows, kernels, nullptr, sampler, queue,
                                              alpha);
    }
}

void trapezoid_fill_sampled_end(const SpanKernels *kernels, const SpanSampler *sampler,
                                SampledPixels *queue, const SpanAlpha *alpha) {
    if (queue->count > 0) queue_flush(queue, kernels, sampler, alpha);
}

void trapezoid_fill_color(Device *device, const TrapezoidSides *trap, const int rows[2],
                          const SpanKernels *kernels, const SpanAlpha *alpha) {
    if (!alpha)
        fill_trapezoid<SPAN_COLOR, 3, false>(device, trap, rows, kernels, nullptr, nullptr, nullptr,
                                             nullptr);
    else if (alpha->carried)
        fill_trapezoid<SPAN_COLOR, 4, true>(device, trap, rows, kernels, nullptr, nullptr, nullptr,
                                            alpha);
    else
        fill_trapezoid<SPAN_COLOR, 3, true>(device, trap, rows, kernels, nullptr, nullptr, nullptr,
                                            alpha);
}

void trapezoid_fill_depth(Device *device, const TrapezoidSides *trap, const int rows[2]) {
    fill_trapezoid<SPAN_DEPTH, 0, false>(device, trap, rows, nullptr, nullptr, nullptr, nullptr,
                                         nullptr);
}

} // namespace orrelin
