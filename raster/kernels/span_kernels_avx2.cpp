// The AVX2 span kernels, eight pixels per instruction, built where the compiler can target AVX2.
#include "raster/kernels/span_kernels.h"

// Eight pixels per instruction with AVX2, for x86 compilers that take a per-function target; the
// rest of the program stays on the baseline instruction set, and the processor is asked at run
// time. No FMA is enabled: each product and sum is rounded on its own, as everywhere else.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace orrelin {

#define ORRELIN_AVX2 __attribute__((target("avx2")))

namespace {

// pixel_texel_index and pixel_channel (raster/stages/pixel.h), eight lanes at once: max(c, 0) and
// min(c, hi) select exactly as c > 0 ? c : 0 and c < hi ? c : hi do, NaN included.
ORRELIN_AVX2 inline __m256i pixel_texel_index8(__m256 a, __m256 inv, __m256 scale, __m256 hi) {
    __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(a, inv), scale), _mm256_set1_ps(0.5f));
    c = _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), hi);
    return _mm256_cvttps_epi32(c);
}

ORRELIN_AVX2 inline __m256i pixel_channel8(__m256 a, __m256 inv) {
    __m256 c = _mm256_mul_ps(_mm256_mul_ps(a, inv), _mm256_set1_ps(255.0f));
    c = _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvttps_epi32(c);
}

// pixel_passes (raster/stages/pixel.h), the depth test, eight lanes at once: the ordered,
// quiet rhw >= stored, false for NaN as the scalar comparison is.
ORRELIN_AVX2 inline __m256 pixel_passes8(__m256 rhw, __m256 stored) {
    return _mm256_cmp_ps(rhw, stored, _CMP_GE_OQ);
}

// span_sums_walk eight lanes to a vector: eight steps of eight lanes are transposed so that each
// lane's values land side by side. The adds are the same single-precision adds.
ORRELIN_AVX2 void walk_avx2(float (*out)[span_chunk], int lanes, int n, float *s, const float *d) {
    for (int i = 0; i < n; i += 8) {
        for (int k = 0; k < lanes; k += 8) {
            const __m256 step = _mm256_loadu_ps(d + k);
            __m256 r[8];
            r[0] = _mm256_loadu_ps(s + k);
            for (int j = 1; j < 8; j++) r[j] = _mm256_add_ps(r[j - 1], step);
            _mm256_storeu_ps(s + k, _mm256_add_ps(r[7], step));
            const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
            const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
            const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
            const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
            const __m256 q0 = _mm256_shuffle_ps(t0, t2, 0x44), q1 = _mm256_shuffle_ps(t0, t2, 0xEE);
            const __m256 q2 = _mm256_shuffle_ps(t1, t3, 0x44), q3 = _mm256_shuffle_ps(t1, t3, 0xEE);
            const __m256 q4 = _mm256_shuffle_ps(t4, t6, 0x44), q5 = _mm256_shuffle_ps(t4, t6, 0xEE);
            const __m256 q6 = _mm256_shuffle_ps(t5, t7, 0x44), q7 = _mm256_shuffle_ps(t5, t7, 0xEE);
            _mm256_storeu_ps(&out[k + 0][i], _mm256_permute2f128_ps(q0, q4, 0x20));
            _mm256_storeu_ps(&out[k + 1][i], _mm256_permute2f128_ps(q1, q5, 0x20));
            _mm256_storeu_ps(&out[k + 2][i], _mm256_permute2f128_ps(q2, q6, 0x20));
            _mm256_storeu_ps(&out[k + 3][i], _mm256_permute2f128_ps(q3, q7, 0x20));
            _mm256_storeu_ps(&out[k + 4][i], _mm256_permute2f128_ps(q0, q4, 0x31));
            _mm256_storeu_ps(&out[k + 5][i], _mm256_permute2f128_ps(q1, q5, 0x31));
            _mm256_storeu_ps(&out[k + 6][i], _mm256_permute2f128_ps(q2, q6, 0x31));
            _mm256_storeu_ps(&out[k + 7][i], _mm256_permute2f128_ps(q3, q7, 0x31));
        }
    }
}

// Lanes i + 0 .. i + 7 that lie before n, as a mask for the last, partial group of a chunk.
ORRELIN_AVX2 inline __m256i lanes_before(int left) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight pixels of a chunk: which of them lie before its end (the loads and stores stop there),
// their depth, their rhw and which of them pass the depth test.
struct Lanes {
    bool whole;
    __m256i inside;
    __m256 depth, z, hit;
    __m256i *frame;
};

ORRELIN_AVX2 inline Lanes load_lanes(uint32_t *frame, float *depth, const float *zs, int left) {
    Lanes l;
    l.whole = left >= 8;
    l.frame = reinterpret_cast<__m256i *>(frame);
    l.inside = l.whole ? _mm256_set1_epi32(-1) : lanes_before(left);
    l.depth = l.whole ? _mm256_loadu_ps(depth) : _mm256_maskload_ps(depth, l.inside);
    l.z = _mm256_loadu_ps(zs);
    // Lanes past the end never pass.
    l.hit = _mm256_and_ps(pixel_passes8(l.z, l.depth), _mm256_castsi256_ps(l.inside));
    return l;
}

ORRELIN_AVX2 inline __m256i old_colors(const Lanes &l) {
    return l.whole ? _mm256_loadu_si256(l.frame)
                   : _mm256_maskload_epi32(reinterpret_cast<const int *>(l.frame), l.inside);
}

// The new depth of the lanes that pass (the old one elsewhere), and their colours.
ORRELIN_AVX2 inline void store_lanes(const Lanes &l, float *depth, __m256i colors) {
    const __m256 z_now = _mm256_blendv_ps(l.depth, l.z, l.hit);
    if (l.whole) {
        _mm256_storeu_ps(depth, z_now);
        _mm256_storeu_si256(l.frame, colors);
    } else {
        _mm256_maskstore_ps(depth, l.inside, z_now);
        _mm256_maskstore_epi32(reinterpret_cast<int *>(l.frame), l.inside, colors);
    }
}

// Eight texels at once. The depth test and the texel addresses are the portable kernel's
// operations lane by lane; a lane that fails the test, or lies past the end, loads no texel and
// keeps its depth and colour. Eight hidden pixels in a row are passed over without a store.
ORRELIN_AVX2 void texture_row(const TexelSource *t, uint32_t *frame, float *depth, int n,
                              const float *zs, const float *us, const float *vs) {
    const __m256 max_u = _mm256_set1_ps(t->max_u), max_v = _mm256_set1_ps(t->max_v);
    const __m256i pitch = _mm256_set1_epi32(t->pitch);
    const int *base = reinterpret_cast<const int *>(t->base);
    for (int i = 0; i < n; i += 8) {
        const Lanes l = load_lanes(frame + i, depth + i, zs + i, n - i);
        if (_mm256_testz_ps(l.hit, l.hit)) continue;
        const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), l.z);
        const __m256i x = pixel_texel_index8(_mm256_loadu_ps(us + i), inv, max_u, max_u);
        const __m256i y = pixel_texel_index8(_mm256_loadu_ps(vs + i), inv, max_v, max_v);
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, pitch), x);
        store_lanes(
            l, depth + i,
            _mm256_mask_i32gather_epi32(old_colors(l), base, index, _mm256_castps_si256(l.hit), 4));
    }
}

ORRELIN_AVX2 void color_row(uint32_t *frame, float *depth, int n, const float *zs, const float *rs,
                            const float *gs, const float *bs) {
    for (int i = 0; i < n; i += 8) {
        const Lanes l = load_lanes(frame + i, depth + i, zs + i, n - i);
        if (_mm256_testz_ps(l.hit, l.hit)) continue;
        const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), l.z);
        const __m256i r = pixel_channel8(_mm256_loadu_ps(rs + i), inv);
        const __m256i g = pixel_channel8(_mm256_loadu_ps(gs + i), inv);
        const __m256i b = pixel_channel8(_mm256_loadu_ps(bs + i), inv);
        const __m256i color =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
        store_lanes(l, depth + i,
                    _mm256_blendv_epi8(old_colors(l), color, _mm256_castps_si256(l.hit)));
    }
}

// Texels through the row table need two dependent loads per pixel; that rare layout is left to
// the portable kernel.
ORRELIN_AVX2 void texture_avx2(const TexelSource *t, const SpanChunk *c, SpanValues z, SpanValues u,
                               SpanValues v) {
    if (!t->base) {
        span_kernels_portable.texture(t, c, z, u, v);
        return;
    }
    span_chunk_rows(c, [&](int j) ORRELIN_AVX2 {
        texture_row(t, c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j]);
    });
}

ORRELIN_AVX2 void color_avx2(const SpanChunk *c, SpanValues z, SpanValues r, SpanValues g,
                             SpanValues b) {
    span_chunk_rows(c, [&](int j) ORRELIN_AVX2 {
        color_row(c->frame[j], c->depth[j], c->n[j], z[j], r[j], g[j], b[j]);
    });
}

const SpanKernels kernels = {walk_avx2, texture_avx2, color_avx2, span_kernels_portable.sampled};

} // namespace

const SpanKernels *span_kernels_avx2() {
    // The detection normally runs as a constructor; asking for it here makes a first use from
    // another constructor safe too. It also checks that the system saves the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &kernels : nullptr;
}

} // namespace orrelin

#else

namespace orrelin {

const SpanKernels *span_kernels_avx2() {
    return nullptr;
}

} // namespace orrelin

#endif
