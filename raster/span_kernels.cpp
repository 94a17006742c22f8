#include "raster/span_kernels.h"

namespace {

// Nearest-texel index from c = u * max_u + 0.5: trunc(c) clamped to 0..hi, NaN giving 0, as
// device_sample does it.
inline int32_t texel_index(float c, float hi) {
    c = c > 0.0f ? c : 0.0f; // also NaN -> 0
    c = c < hi ? c : hi;
    return static_cast<int32_t>(c);
}

// trunc(c) clamped to 0..255, NaN giving 0, for an already scaled c = (p * inv) * 255.
inline uint32_t color_channel(float c) {
    c = c > 0.0f ? c : 0.0f;
    c = c < 255.0f ? c : 255.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(c));
}

// The depth test, the depth write and the texel addresses are vector work; the fetches, which
// need a gather the baseline instruction set lacks, are a scalar loop that reads texels only for
// the pixels that passed. A pixel that fails the test gets its old depth stored back, so the
// first loop has no branch.
void texture_row(const TexelSource *t, uint32_t *__restrict frame, float *__restrict depth, int n,
                 const float *__restrict zs, const float *__restrict us,
                 const float *__restrict vs) {
    const float max_u = t->max_u, max_v = t->max_v, col_hi = t->col_hi, row_hi = t->row_hi;
    int32_t xs[span_chunk], ys[span_chunk];
    uint8_t hits[span_chunk];
    for (int i = 0; i < n; i++) {
        const float z = zs[i], old = depth[i];
        const float inv = 1.0f / z;
        const bool hit = z >= old;
        depth[i] = hit ? z : old;
        hits[i] = hit;
        xs[i] = texel_index((us[i] * inv) * max_u + 0.5f, col_hi);
        ys[i] = texel_index((vs[i] * inv) * max_v + 0.5f, row_hi);
    }
    if (t->base) {
        const uint32_t *base = t->base;
        const int32_t pitch = t->pitch;
        for (int i = 0; i < n; i++)
            if (hits[i]) frame[i] = base[ys[i] * pitch + xs[i]];
    } else {
        for (int i = 0; i < n; i++)
            if (hits[i]) frame[i] = t->rows[ys[i]][xs[i]];
    }
}

void color_row(uint32_t *__restrict frame, float *__restrict depth, int n,
               const float *__restrict zs, const float *__restrict rs, const float *__restrict gs,
               const float *__restrict bs) {
    for (int i = 0; i < n; i++) {
        const float z = zs[i], old = depth[i];
        const float inv = 1.0f / z;
        const bool hit = z >= old;
        const uint32_t pass = 0u - static_cast<uint32_t>(hit);
        const uint32_t color = (color_channel((rs[i] * inv) * 255.0f) << 16) |
                               (color_channel((gs[i] * inv) * 255.0f) << 8) |
                               color_channel((bs[i] * inv) * 255.0f);
        depth[i] = hit ? z : old;
        frame[i] = (color & pass) | (frame[i] & ~pass);
    }
}

void texture_portable(const TexelSource *t, const SpanChunk *c, SpanValues z, SpanValues u,
                      SpanValues v) {
    for (int j = 0; j < c->rows; j++)
        if (c->n[j] > 0) texture_row(t, c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j]);
}

void color_portable(const SpanChunk *c, SpanValues z, SpanValues r, SpanValues g, SpanValues b) {
    for (int j = 0; j < c->rows; j++)
        if (c->n[j] > 0) color_row(c->frame[j], c->depth[j], c->n[j], z[j], r[j], g[j], b[j]);
}

const SpanKernels *forced = nullptr;

} // namespace

const SpanKernels span_kernels_portable = {span_sums_walk, texture_portable, color_portable};

const SpanKernels *span_kernels() {
    static const SpanKernels *const best =
        span_kernels_avx2() ? span_kernels_avx2() : &span_kernels_portable;
    return forced ? forced : best;
}

void span_kernels_choose(SpanKernelChoice choice) {
    forced = choice == SPAN_KERNELS_PORTABLE ? &span_kernels_portable : nullptr;
}
