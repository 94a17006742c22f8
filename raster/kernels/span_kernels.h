#pragma once

// The span kernels: the pixel work of a chunk of rows once their running sums are known.

#include <cstddef>
#include <cstdint>

#include "raster/device.h"
#include "raster/kernels/span_sums.h"
#include "raster/trapezoid.h"

namespace orrelin {

// The pixel work of one chunk of a span, once the running sums of its pixels are known: the depth
// test and, for the pixels that pass it, the depth write and the texel or vertex colour. Every
// variant does the same float operations as the per-pixel walk, lane by lane, so all of them give
// the same bits; they differ only in how many pixels one instruction handles.

// Where texels come from: with base set, texel (x, y) is base[y * pitch + x] and every index fits
// an int32; without it, rows[y][x]. max_u and max_v, the last column and row as floats, both
// scale the coordinates and bound the indices, as device_sample does.
struct TexelSource {
    const uint32_t *base;
    int32_t pitch; // in texels
    uint32_t *const *rows;
    float max_u, max_v; // tex_width - 1, tex_height - 1
};

// A sampled span's sampler: the device's wraps, filters and levels (texel_sample_at), whether
// every level can be gathered (the base is one array, tex_base, and every level's texel indices fit
// an int32), whether texels are modulated by the vertex colour (and whether in linear light), and
// the rates down of the triangle being filled.
struct SpanSampler {
    const Device *device;
    bool flat;
    bool modulate;
    bool linear; // MODE_LINEAR: pixel_modulate_linear
    TexelRates down;
};

// One chunk of up to span_rows rows of a batch: row j has n[j] pixels (0 to span_chunk) from
// frame[j], depth[j]; across[j] is its span's step across (premultiplied u, v and rhw), which only
// the sampled kernels read.
struct SpanChunk {
    int rows;
    uint32_t *frame[span_rows];
    float *depth[span_rows];
    int n[span_rows];
    TexelRates across[span_rows];
};

// The pixels of a chunk: z[j][i] is the rhw of pixel i of row j and u, v (or r, g, b) its
// premultiplied attributes. Each row's arrays hold n[j] rounded up to a multiple of 8 values, all
// set.
using SpanValues = const float (*)[span_chunk];
using TextureSpanKernel = void (*)(const TexelSource *texels, const SpanChunk *chunk, SpanValues z,
                                   SpanValues u, SpanValues v);
using ColorSpanKernel = void (*)(const SpanChunk *chunk, SpanValues z, SpanValues r, SpanValues g,
                                 SpanValues b);
// Texels under any sampler (texel_sample_at), modulated by the colour r, g, b where the sampler
// says so (r, g and b are only read then).
using SampledSpanKernel = void (*)(const SpanSampler *sampler, const SpanChunk *chunk, SpanValues z,
                                   SpanValues u, SpanValues v, SpanValues r, SpanValues g,
                                   SpanValues b);

// How fragments meet the frame while the alpha test or blending is on (pixel_alpha_on): the
// device's blend and cutoff, whether MODE_ALPHA carries alpha, and what a fragment's colour comes
// from (ALPHA_SHADE_, raster/stages/pixel.h).
struct SpanAlpha {
    int blend;
    uint32_t cutoff;
    bool carried;
    int shade;
};

// The pixels of a chunk while alpha is on: each that passes the depth test takes its word,
// pixel_alpha_word of its texel (texels[j][i], set unless the shade is the colour alone) and its
// premultiplied colour r, g, b (set unless the shade is the texel alone) and a (set where
// carried), then meets the frame by pixel_alpha_write, in pixel order.
using AlphaSpanKernel = void (*)(const SpanAlpha *alpha, const SpanChunk *chunk, SpanValues z,
                                 const uint32_t (*texels)[span_chunk], SpanValues r, SpanValues g,
                                 SpanValues b, SpanValues a);
// The same for texels alone (ALPHA_SHADE_TEXEL) under the default sampler, each fetched as the
// texture kernel fetches it, only for the pixels that pass the depth test: one pass over the
// chunk, with no words of its own.
using AlphaTextureSpanKernel = void (*)(const SpanAlpha *alpha, const TexelSource *texels,
                                        const SpanChunk *chunk, SpanValues z, SpanValues u,
                                        SpanValues v);

// The loop of every set's chunk kernels: row(j) for each row of the chunk that has pixels.
template <typename Row> inline void span_chunk_rows(const SpanChunk *chunk, Row &&row) {
    for (int j = 0; j < chunk->rows; j++)
        if (chunk->n[j] > 0) row(j);
}

// Pixels of short spans that passed the depth test (their depth written), waiting for their
// texels: lanes 0 .. count - 1 (1 to 8) each with its rhw z, premultiplied u, v (and r, g, b where
// the sampler modulates), its span's step across, its triangle's rates down and its frame word.
// Every lane is set, those past count to lane 0's values. The kernel writes each lane's texel to
// its frame word, in lane order (the sampler's own rates down are not read). While blending, the
// frame words are word[], each lane's a (where carried) and its pixel target: its texel then
// meets the frame in lane order (pixel_alpha_write; blending writes no depth, so the depth test
// at the queue's entry stays true).
struct SampledPixels {
    int count;
    alignas(32) float z[8];
    alignas(32) float u[8];
    alignas(32) float v[8];
    alignas(32) float r[8];
    alignas(32) float g[8];
    alignas(32) float b[8];
    alignas(32) float across_u[8];
    alignas(32) float across_v[8];
    alignas(32) float across_rhw[8];
    alignas(32) float down_u[8];
    alignas(32) float down_v[8];
    alignas(32) float down_rhw[8];
    uint32_t *frame[8];
    alignas(32) float a[8];
    uint32_t word[8];
    uint32_t *target[8];
};
using SampledPixelsKernel = void (*)(const SpanSampler *sampler, const SampledPixels *pixels);

// span_sums_walk's contract, with lanes and n multiples of 8.
using SumsWalk = void (*)(float (*out)[span_chunk], int lanes, int n, float *s, const float *d);

struct SpanKernels {
    SumsWalk walk;
    TextureSpanKernel texture;
    ColorSpanKernel color;
    SampledSpanKernel sampled;
    SampledPixelsKernel pixels;
    AlphaSpanKernel alpha;
    AlphaTextureSpanKernel alpha_texture;
};

// The kernels of a fill path (see raster/fill_path.h): the portable set for FILL_PORTABLE, the
// AVX2 set for FILL_AVX2 where the processor runs it (the portable set where it does not), and
// null for FILL_REFERENCE or any other value, which the plain row walk fills.
const SpanKernels *span_kernels_for(int path);

// The portable set, plain loops the compiler vectorises for the baseline instruction set.
extern const SpanKernels span_kernels_portable;

// The portable alpha kernels; the AVX2 set takes the texel one where texels have no single base.
void span_alpha_portable(const SpanAlpha *alpha, const SpanChunk *chunk, SpanValues z,
                         const uint32_t (*texels)[span_chunk], SpanValues r, SpanValues g,
                         SpanValues b, SpanValues a);
void span_alpha_texture_portable(const SpanAlpha *alpha, const TexelSource *texels,
                                 const SpanChunk *chunk, SpanValues z, SpanValues u, SpanValues v);

// The AVX2 set, or null where the compiler cannot build it or the processor cannot run it.
const SpanKernels *span_kernels_avx2();

} // namespace orrelin
