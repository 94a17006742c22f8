// The portable span kernels, plain loops the compiler vectorises, and the choice of a path's set.
#include "raster/kernels/span_kernels.h"

#include "raster/fill_path.h"
#include "raster/stages/pixel.h"
#include "raster/stages/texel_sample.h"

namespace orrelin {

namespace {

// The depth test, the depth write and the texel addresses are vector work; the fetches, which
// need a gather the baseline instruction set lacks, are a scalar loop that reads texels only for
// the pixels that passed. A pixel that fails the test gets its old depth stored back, so the
// first loop has no branch.
void texture_row(const TexelSource *t, uint32_t *__restrict frame, float *__restrict depth, int n,
                 const float *__restrict zs, const float *__restrict us,
                 const float *__restrict vs) {
    const float max_u = t->max_u, max_v = t->max_v;
    int32_t xs[span_chunk], ys[span_chunk];
    uint8_t hits[span_chunk];
    for (int i = 0; i < n; i++) {
        const float z = zs[i], old = depth[i];
        const float inv = 1.0f / z;
        const bool hit = pixel_passes(z, old);
        depth[i] = hit ? z : old;
        hits[i] = hit;
        xs[i] = pixel_texel_index((us[i] * inv) * max_u + 0.5f, max_u);
        ys[i] = pixel_texel_index((vs[i] * inv) * max_v + 0.5f, max_v);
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
        const bool hit = pixel_passes(z, old);
        const uint32_t pass = 0u - static_cast<uint32_t>(hit);
        const uint32_t color = pixel_color(rs[i], gs[i], bs[i], inv);
        depth[i] = hit ? z : old;
        frame[i] = (color & pass) | (frame[i] & ~pass);
    }
}

// Texels under any other sampler: the rule's own scalar code, pixel by pixel, for the pixels that
// pass; the baseline instruction set has no gather to fetch the taps of eight pixels at once.
void sampled_row(const SpanSampler *s, const TexelRates *across, uint32_t *frame, float *depth,
                 int n, const float *zs, const float *us, const float *vs, const float *rs,
                 const float *gs, const float *bs) {
    for (int i = 0; i < n; i++) {
        const float z = zs[i];
        if (!pixel_passes(z, depth[i])) continue;
        const float inv = 1.0f / z;
        depth[i] = z;
        const uint32_t texel = texel_sample_at(s->device, us[i], vs[i], inv, across, &s->down);
        frame[i] = s->modulate ? pixel_modulate_as(texel, pixel_color(rs[i], gs[i], bs[i], inv),
                                                   s->linear)
                               : texel;
    }
}

void texture_portable(const TexelSource *t, const SpanChunk *c, SpanValues z, SpanValues u,
                      SpanValues v) {
    span_chunk_rows(
        c, [&](int j) { texture_row(t, c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j]); });
}

void color_portable(const SpanChunk *c, SpanValues z, SpanValues r, SpanValues g, SpanValues b) {
    span_chunk_rows(
        c, [&](int j) { color_row(c->frame[j], c->depth[j], c->n[j], z[j], r[j], g[j], b[j]); });
}

void sampled_portable(const SpanSampler *s, const SpanChunk *c, SpanValues z, SpanValues u,
                      SpanValues v, SpanValues r, SpanValues g, SpanValues b) {
    span_chunk_rows(c, [&](int j) {
        sampled_row(s, &c->across[j], c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j],
                    s->modulate ? r[j] : nullptr, s->modulate ? g[j] : nullptr,
                    s->modulate ? b[j] : nullptr);
    });
}

void sampled_pixels_portable(const SpanSampler *s, const SampledPixels *p) {
    for (int k = 0; k < p->count; k++) {
        const float inv = 1.0f / p->z[k];
        const TexelRates across = {p->across_u[k], p->across_v[k], p->across_rhw[k]};
        const TexelRates down = {p->down_u[k], p->down_v[k], p->down_rhw[k]};
        const uint32_t texel = texel_sample_at(s->device, p->u[k], p->v[k], inv, &across, &down);
        *p->frame[k] = s->modulate ? pixel_modulate_as(
                                         texel, pixel_color(p->r[k], p->g[k], p->b[k], inv), s->linear)
                                   : texel;
    }
}

// The pixels of a row while alpha is on, the blend fixed so the loop has one way.
template <int Blend>
void alpha_row(const SpanAlpha *alpha, uint32_t *frame, float *depth, int n, const float *zs,
               const uint32_t *texels, const float *rs, const float *gs, const float *bs,
               const float *as) {
    const uint32_t cutoff = alpha->cutoff;
    const bool carried = alpha->carried;
    const int shade = alpha->shade;
    const bool colored = shade != ALPHA_SHADE_TEXEL;
    for (int i = 0; i < n; i++) {
        const float z = zs[i];
        if (!pixel_passes(z, depth[i])) continue;
        const float inv = 1.0f / z;
        const uint32_t word = pixel_alpha_word(
            shade, carried, texels ? texels[i] : 0u, colored ? rs[i] : 0.0f, colored ? gs[i] : 0.0f,
            colored ? bs[i] : 0.0f, carried && colored ? as[i] : 0.0f, inv);
        pixel_alpha_write(Blend, cutoff, word, z, frame + i, depth + i);
    }
}

// The same for texels alone, each fetched where its pixel passes the depth test.
template <int Blend>
void alpha_texture_row(const SpanAlpha *alpha, const TexelSource *t, uint32_t *frame, float *depth,
                       int n, const float *zs, const float *us, const float *vs) {
    const uint32_t cutoff = alpha->cutoff;
    const uint32_t opaque = alpha->carried ? 0u : 0xFF000000u;
    for (int i = 0; i < n; i++) {
        const float z = zs[i];
        if (!pixel_passes(z, depth[i])) continue;
        const float inv = 1.0f / z;
        const int32_t tx = pixel_texel_index((us[i] * inv) * t->max_u + 0.5f, t->max_u);
        const int32_t ty = pixel_texel_index((vs[i] * inv) * t->max_v + 0.5f, t->max_v);
        const uint32_t texel = t->base ? t->base[ty * t->pitch + tx] : t->rows[ty][tx];
        pixel_alpha_write(Blend, cutoff, texel | opaque, z, frame + i, depth + i);
    }
}

} // namespace

void span_alpha_texture_portable(const SpanAlpha *alpha, const TexelSource *t, const SpanChunk *c,
                                 SpanValues z, SpanValues u, SpanValues v) {
    auto row = [&](auto rule) {
        span_chunk_rows(
            c, [&](int j) { rule(alpha, t, c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j]); });
    };
    if (alpha->blend == BLEND_OVER)
        row(alpha_texture_row<BLEND_OVER>);
    else if (alpha->blend == BLEND_ADD)
        row(alpha_texture_row<BLEND_ADD>);
    else
        row(alpha_texture_row<BLEND_REPLACE>);
}

void span_alpha_portable(const SpanAlpha *alpha, const SpanChunk *c, SpanValues z,
                         const uint32_t (*texels)[span_chunk], SpanValues r, SpanValues g,
                         SpanValues b, SpanValues a) {
    auto row = [&](auto rule) {
        span_chunk_rows(c, [&](int j) {
            rule(alpha, c->frame[j], c->depth[j], c->n[j], z[j], texels ? texels[j] : nullptr,
                 r ? r[j] : nullptr, g ? g[j] : nullptr, b ? b[j] : nullptr, a ? a[j] : nullptr);
        });
    };
    if (alpha->blend == BLEND_OVER)
        row(alpha_row<BLEND_OVER>);
    else if (alpha->blend == BLEND_ADD)
        row(alpha_row<BLEND_ADD>);
    else
        row(alpha_row<BLEND_REPLACE>);
}

const SpanKernels span_kernels_portable = {span_sums_walk,
                                           texture_portable,
                                           color_portable,
                                           sampled_portable,
                                           sampled_pixels_portable,
                                           span_alpha_portable,
                                           span_alpha_texture_portable};

const SpanKernels *span_kernels_for(int path) {
    // Asked once: the processor's answer does not change while the program runs.
    static const SpanKernels *const avx2 = span_kernels_avx2();
    if (path == FILL_AVX2 && avx2) return avx2;
    if (path == FILL_AVX2 || path == FILL_PORTABLE) return &span_kernels_portable;
    return nullptr;
}

} // namespace orrelin
