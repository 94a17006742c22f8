// The AVX2 span kernels, eight pixels per instruction, built where the compiler can target AVX2.
#include "raster/kernels/span_kernels.h"

#include "raster/stages/texel_sample.h"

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

// --- Texels under any other sampler ---
//
// The rules of pixel.h lane by lane, in the same single-precision and integer operations: the
// wrap, the nearest index or the bilinear taps, the footprint and its level of detail, the blend,
// the mix and the modulation. Eight pixels that do not all sample alike (some magnified, some
// minified, or at different levels) are sampled in one pass per way, each for its own lanes.

// pixel_wrap_coordinate: floor by rounding toward minus infinity, exact as std::floor; max and
// min select as the scalar's compares do, NaN included.
ORRELIN_AVX2 inline __m256 pixel_wrap_coordinate8(__m256 u, int wrap) {
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 c = u;
    if (wrap == WRAP_REPEAT) {
        c = _mm256_sub_ps(u, _mm256_round_ps(u, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    } else if (wrap == WRAP_MIRROR) {
        const __m256 t = _mm256_mul_ps(u, _mm256_set1_ps(0.5f));
        c = _mm256_mul_ps(
            _mm256_sub_ps(t, _mm256_round_ps(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)),
            _mm256_set1_ps(2.0f));
        c = _mm256_blendv_ps(c, _mm256_sub_ps(_mm256_set1_ps(2.0f), c),
                             _mm256_cmp_ps(c, one, _CMP_GT_OQ));
    }
    return _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), one);
}

// pixel_texel_index of c, eight lanes.
ORRELIN_AVX2 inline __m256i texel_index8(__m256 c, __m256 hi) {
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), hi));
}

// pixel_nearest_index: the wrapped coordinate c times size, clamped to 0 .. size - 1.
ORRELIN_AVX2 inline __m256i pixel_nearest_index8(__m256 c, float size) {
    return texel_index8(_mm256_mul_ps(c, _mm256_set1_ps(size)), _mm256_set1_ps(size - 1.0f));
}

// pixel_bilinear_taps.
struct Taps8 {
    __m256i first, second, weight;
};
ORRELIN_AVX2 inline Taps8 pixel_bilinear_taps8(__m256 c, float size, int32_t n, int wrap) {
    const __m256 p = _mm256_add_ps(_mm256_mul_ps(c, _mm256_set1_ps(size)), _mm256_set1_ps(0.5f));
    const __m256i k = _mm256_cvttps_epi32(p);
    const __m256 fraction =
        _mm256_mul_ps(_mm256_sub_ps(p, _mm256_cvtepi32_ps(k)), _mm256_set1_ps(256.0f));
    Taps8 t{_mm256_sub_epi32(k, _mm256_set1_epi32(1)), k, _mm256_cvttps_epi32(fraction)};
    const __m256i last = _mm256_set1_epi32(n - 1);
    if (wrap == WRAP_REPEAT) {
        t.first =
            _mm256_blendv_epi8(t.first, last, _mm256_cmpgt_epi32(_mm256_setzero_si256(), t.first));
        t.second = _mm256_and_si256(t.second, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), t.second));
    } else {
        t.first = _mm256_max_epi32(t.first, _mm256_setzero_si256());
        t.second = _mm256_min_epi32(t.second, last);
    }
    return t;
}

// The bytes of each word as two 16-bit halves: bytes 0 and 2, and bytes 1 and 3.
ORRELIN_AVX2 inline __m256i even_bytes(__m256i x) {
    return _mm256_and_si256(x, _mm256_set1_epi32(0x00FF00FF));
}
ORRELIN_AVX2 inline __m256i odd_bytes(__m256i x) {
    return _mm256_srli_epi16(x, 8);
}

// A weight of 0 .. 256 in both 16-bit halves of each word.
ORRELIN_AVX2 inline __m256i weight16(__m256i w) {
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}

// pixel_blend on 16-bit channels: top and bottom as the rule forms them (each at most 255 * 256,
// so a 16-bit word holds it), then (top * (256 - fy) + bottom * fy + 32768) >> 16 from their high
// and low bytes h, l: (H + (L >> 8) + 128) >> 8 with H, L the same sums of h and l, which is that
// value exactly and never passes 65,535.
ORRELIN_AVX2 inline __m256i blend16(__m256i a, __m256i b, __m256i c, __m256i d, __m256i fx,
                                    __m256i gx, __m256i fy, __m256i gy) {
    const __m256i top = _mm256_add_epi16(_mm256_mullo_epi16(a, gx), _mm256_mullo_epi16(b, fx));
    const __m256i bottom = _mm256_add_epi16(_mm256_mullo_epi16(c, gx), _mm256_mullo_epi16(d, fx));
    const __m256i low = _mm256_set1_epi16(255);
    const __m256i h = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(top, 8), gy),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(bottom, 8), fy));
    const __m256i l = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(top, low), gy),
                                       _mm256_mullo_epi16(_mm256_and_si256(bottom, low), fy));
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(h, _mm256_srli_epi16(l, 8)), _mm256_set1_epi16(128)), 8);
}

ORRELIN_AVX2 inline __m256i pixel_blend8(__m256i a, __m256i b, __m256i c, __m256i d, __m256i fx,
                                         __m256i fy) {
    const __m256i wx = weight16(fx), wy = weight16(fy), all = _mm256_set1_epi16(256);
    const __m256i gx = _mm256_sub_epi16(all, wx), gy = _mm256_sub_epi16(all, wy);
    const __m256i even =
        blend16(even_bytes(a), even_bytes(b), even_bytes(c), even_bytes(d), wx, gx, wy, gy);
    const __m256i odd =
        blend16(odd_bytes(a), odd_bytes(b), odd_bytes(c), odd_bytes(d), wx, gx, wy, gy);
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// pixel_mix: (a * (256 - w) + b * w + 128) >> 8 per byte, at most 65,408 in 16 bits.
ORRELIN_AVX2 inline __m256i mix16(__m256i x, __m256i y, __m256i wa, __m256i wb) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, wa), _mm256_mullo_epi16(y, wb)),
                         _mm256_set1_epi16(128)),
        8);
}
ORRELIN_AVX2 inline __m256i pixel_mix8(__m256i a, __m256i b, __m256i w) {
    const __m256i wb = weight16(w), wa = _mm256_sub_epi16(_mm256_set1_epi16(256), wb);
    return _mm256_or_si256(mix16(even_bytes(a), even_bytes(b), wa, wb),
                           _mm256_slli_epi16(mix16(odd_bytes(a), odd_bytes(b), wa, wb), 8));
}

// pixel_modulate: (t * c + 127) / 255 per byte; for every 16-bit x, x / 255 is
// (x * 0x8081) >> 23, the high half of the product shifted by 7.
ORRELIN_AVX2 inline __m256i modulate16(__m256i t, __m256i c) {
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(t, c), _mm256_set1_epi16(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(int16_t(0x8081))), 7);
}
ORRELIN_AVX2 inline __m256i pixel_modulate8(__m256i texel, __m256i color) {
    return _mm256_or_si256(modulate16(even_bytes(texel), even_bytes(color)),
                           _mm256_slli_epi16(modulate16(odd_bytes(texel), odd_bytes(color)), 8));
}

// pixel_modulate_linear, lane by lane through the scalar rule: its two table lookups per byte
// are loads the scalar code does as fast, and a gather of them faults under qemu's i386 emulation.
ORRELIN_AVX2 inline __m256i pixel_modulate_linear8(__m256i texel, __m256i color) {
    alignas(32) uint32_t t[8], c[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(t), texel);
    _mm256_store_si256(reinterpret_cast<__m256i *>(c), color);
    for (int k = 0; k < 8; k++) t[k] = pixel_modulate_linear(t[k], c[k]);
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(t));
}

// One derivative of the footprint in texels: ((s - c * sw) * inv) * size.
ORRELIN_AVX2 inline __m256 footprint_rate8(__m256 s, __m256 c, __m256 sw, __m256 inv, __m256 size) {
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(s, _mm256_mul_ps(c, sw)), inv), size);
}

// A step across or rates down, one per lane.
struct Rates8 {
    __m256 u, v, rhw;
};
ORRELIN_AVX2 inline Rates8 rates_of(const TexelRates *r) {
    return {_mm256_set1_ps(r->u), _mm256_set1_ps(r->v), _mm256_set1_ps(r->rhw)};
}

// pixel_footprint, eight lanes.
ORRELIN_AVX2 inline __m256 pixel_footprint8(__m256 u, __m256 v, __m256 inv, const Rates8 &across,
                                            const Rates8 &down, float width, float height) {
    const __m256 w = _mm256_set1_ps(width), h = _mm256_set1_ps(height);
    const __m256 a = footprint_rate8(across.u, u, across.rhw, inv, w);
    const __m256 b = footprint_rate8(across.v, v, across.rhw, inv, h);
    const __m256 c = footprint_rate8(down.u, u, down.rhw, inv, w);
    const __m256 d = footprint_rate8(down.v, v, down.rhw, inv, h);
    const __m256 along = _mm256_add_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b));
    const __m256 downward = _mm256_add_ps(_mm256_mul_ps(c, c), _mm256_mul_ps(d, d));
    return _mm256_blendv_ps(downward, along, _mm256_cmp_ps(along, downward, _CMP_GT_OQ));
}

// pixel_lod: from the float's bits, (256 * e + t) >> 1.
ORRELIN_AVX2 inline __m256i pixel_lod8(__m256 f) {
    const __m256i bits = _mm256_castps_si256(f);
    const __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
    const __m256i t = _mm256_and_si256(_mm256_srli_epi32(bits, 15), _mm256_set1_epi32(255));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(e, 8), t), 1);
}

// One level as the vector path reads it: texel (x, y) at texels[y * pitch + x].
struct Level8 {
    const int *texels;
    int32_t pitch;
    int32_t width, height;
};

ORRELIN_AVX2 inline Level8 level_of(const Device *d, int k) {
    if (k == 0)
        return {reinterpret_cast<const int *>(d->tex_base), d->tex_pitch, d->tex_width,
                d->tex_height};
    const TexelLevel *l = &d->tex_levels[k];
    return {reinterpret_cast<const int *>(l->texels), l->pitch, l->width, l->height};
}

// The texels at (x, y) of the lanes in mask (zero elsewhere).
ORRELIN_AVX2 inline __m256i gather8(const Level8 &l, __m256i x, __m256i y, __m256i mask) {
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(l.pitch)), x);
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), l.texels, index, mask, 4);
}

// The bilinear blend of level l at the wrapped coordinates cu, cv.
ORRELIN_AVX2 inline __m256i bilinear8(const Device *d, const Level8 &l, __m256 cu, __m256 cv,
                                      __m256i mask) {
    const Taps8 x = pixel_bilinear_taps8(cu, static_cast<float>(l.width), l.width, d->wrap_u);
    const Taps8 y = pixel_bilinear_taps8(cv, static_cast<float>(l.height), l.height, d->wrap_v);
    return pixel_blend8(gather8(l, x.first, y.first, mask), gather8(l, x.second, y.first, mask),
                        gather8(l, x.first, y.second, mask), gather8(l, x.second, y.second, mask),
                        x.weight, y.weight);
}

// The base level's nearest index on one axis: on a clamped axis the default's rule, otherwise
// the wrapped coordinate's texel.
ORRELIN_AVX2 inline __m256i base_index8(__m256 c, int wrap, float max, float size) {
    if (wrap != WRAP_CLAMP) return pixel_nearest_index8(pixel_wrap_coordinate8(c, wrap), size);
    const __m256 hi = _mm256_set1_ps(max);
    return texel_index8(_mm256_add_ps(_mm256_mul_ps(c, hi), _mm256_set1_ps(0.5f)), hi);
}

// texel_sample on the base level under filter (nearest or bilinear).
ORRELIN_AVX2 inline __m256i base_sample8(const Device *d, __m256 u, __m256 v, int filter,
                                         __m256i mask) {
    const Level8 l = level_of(d, 0);
    if (filter == FILTER_BILINEAR)
        return bilinear8(d, l, pixel_wrap_coordinate8(u, d->wrap_u),
                         pixel_wrap_coordinate8(v, d->wrap_v), mask);
    return gather8(l, base_index8(u, d->wrap_u, d->tex_max_u, static_cast<float>(d->tex_width)),
                   base_index8(v, d->wrap_v, d->tex_max_v, static_cast<float>(d->tex_height)),
                   mask);
}

// level_sample: level k at the wrapped coordinates, nearest by the wrapped rule on every axis or
// bilinear.
ORRELIN_AVX2 inline __m256i level_sample8(const Device *d, int k, __m256 cu, __m256 cv,
                                          bool bilinear, __m256i mask) {
    const Level8 l = level_of(d, k);
    if (bilinear) return bilinear8(d, l, cu, cv, mask);
    return gather8(l, pixel_nearest_index8(cu, static_cast<float>(l.width)),
                   pixel_nearest_index8(cv, static_cast<float>(l.height)), mask);
}

// The lanes of bits (bit k for lane k) as a vector mask.
ORRELIN_AVX2 inline __m256i mask_of(int bits) {
    const __m256i lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), lane), lane);
}

// sample_mipmapped for the minified lanes of bits at lod. Lanes that read different levels (or
// pairs of levels) are sampled level by level, each pass for its own lanes only.
ORRELIN_AVX2 inline __m256i mipmapped8(const Device *d, __m256 u, __m256 v, __m256i lod, int bits) {
    const int filter = d->minify;
    const bool bilinear =
        filter == FILTER_BILINEAR_MIPMAP_NEAREST || filter == FILTER_BILINEAR_MIPMAP_LINEAR;
    const int32_t last = d->tex_level_count - 1;
    const bool nearest =
        filter == FILTER_NEAREST_MIPMAP_NEAREST || filter == FILTER_BILINEAR_MIPMAP_NEAREST;
    // pixel_level_nearest, or the upper of the two levels (the last alone from there on).
    const __m256i level = _mm256_min_epi32(
        nearest ? _mm256_srai_epi32(_mm256_add_epi32(lod, _mm256_set1_epi32(127)), 8)
                : _mm256_srai_epi32(lod, 8),
        _mm256_set1_epi32(last));
    const __m256 cu = pixel_wrap_coordinate8(u, d->wrap_u);
    const __m256 cv = pixel_wrap_coordinate8(v, d->wrap_v);
    // A weight of zero mixes to the upper level's texel unchanged, as the rule's early return.
    const __m256i weight = _mm256_and_si256(lod, _mm256_set1_epi32(255));
    alignas(32) int32_t levels[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(levels), level);
    __m256i out = _mm256_setzero_si256();
    for (int left = bits; left != 0;) {
        const int32_t k = levels[__builtin_ctz(static_cast<unsigned>(left))];
        const int same = _mm256_movemask_ps(
                             _mm256_castsi256_ps(_mm256_cmpeq_epi32(level, _mm256_set1_epi32(k)))) &
                         left;
        left &= ~same;
        const __m256i mask = mask_of(same);
        __m256i texel = level_sample8(d, k, cu, cv, bilinear, mask);
        if (!nearest && k < last)
            texel = pixel_mix8(texel, level_sample8(d, k + 1, cu, cv, bilinear, mask), weight);
        out = _mm256_blendv_epi8(out, texel, mask);
    }
    return out;
}

// The texels of the lanes in hits (mask, the same as a vector) at premultiplied pu, pv with
// inv = 1 / rhw, each lane's step across and rates down in across8 and down8, each modulated by
// its colour r, g, b where the sampler says so.
ORRELIN_AVX2 inline __m256i sample8(const SpanSampler *s, const float *pu, const float *pv,
                                    const float *r, const float *g, const float *b,
                                    const Rates8 &across8, const Rates8 &down8, __m256 inv,
                                    int hits, __m256i mask) {
    const Device *d = s->device;
    const __m256 u = _mm256_mul_ps(_mm256_loadu_ps(pu), inv);
    const __m256 v = _mm256_mul_ps(_mm256_loadu_ps(pv), inv);
    __m256i texel;
    if (d->minify == d->magnify) {
        texel = base_sample8(d, u, v, d->magnify, mask);
    } else {
        const __m256 f =
            pixel_footprint8(u, v, inv, across8, down8, static_cast<float>(d->tex_width),
                             static_cast<float>(d->tex_height));
        const __m256 minified_mask = _mm256_cmp_ps(f, _mm256_set1_ps(1.0f), _CMP_GT_OQ);
        const int minified = _mm256_movemask_ps(minified_mask) & hits;
        const int magnified = hits & ~minified;
        const bool mipmapped = d->minify > FILTER_BILINEAR;
        if (mipmapped && d->magnify == FILTER_BILINEAR &&
            (d->minify == FILTER_BILINEAR_MIPMAP_NEAREST ||
             d->minify == FILTER_BILINEAR_MIPMAP_LINEAR)) {
            // A magnified lane samples the base bilinear, which is level 0 at a lod of 0.
            const __m256i lod = _mm256_and_si256(pixel_lod8(f), _mm256_castps_si256(minified_mask));
            texel = mipmapped8(d, u, v, lod, hits);
        } else {
            texel = _mm256_setzero_si256();
            if (magnified != 0) texel = base_sample8(d, u, v, d->magnify, mask_of(magnified));
            if (minified != 0) {
                const __m256i lanes = mask_of(minified);
                const __m256i small = mipmapped ? mipmapped8(d, u, v, pixel_lod8(f), minified)
                                                : base_sample8(d, u, v, d->minify, lanes);
                texel = _mm256_blendv_epi8(texel, small, lanes);
            }
        }
    }
    if (s->modulate) {
        const __m256i cr = pixel_channel8(_mm256_loadu_ps(r), inv);
        const __m256i cg = pixel_channel8(_mm256_loadu_ps(g), inv);
        const __m256i cb = pixel_channel8(_mm256_loadu_ps(b), inv);
        const __m256i color = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(cr, 16), _mm256_slli_epi32(cg, 8)), cb);
        texel = s->linear ? pixel_modulate_linear8(texel, color) : pixel_modulate8(texel, color);
    }
    return texel;
}

// Eight pixels of a row at a time: each lane that passes gets its texel, the others keep their
// colour and depth.
ORRELIN_AVX2 void sampled_row(const SpanSampler *s, const TexelRates *across, uint32_t *frame,
                              float *depth, int n, const float *zs, const float *us,
                              const float *vs, const float *rs, const float *gs, const float *bs) {
    const Rates8 across8 = rates_of(across), down8 = rates_of(&s->down);
    for (int i = 0; i < n; i += 8) {
        const Lanes l = load_lanes(frame + i, depth + i, zs + i, n - i);
        const int hits = _mm256_movemask_ps(l.hit);
        if (hits == 0) continue;
        const __m256i mask = _mm256_castps_si256(l.hit);
        const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), l.z);
        const bool colored = s->modulate;
        const __m256i texel =
            sample8(s, us + i, vs + i, colored ? rs + i : nullptr, colored ? gs + i : nullptr,
                    colored ? bs + i : nullptr, across8, down8, inv, hits, mask);
        store_lanes(l, depth + i, _mm256_blendv_epi8(old_colors(l), texel, mask));
    }
}

// The queued pixels of short spans, each lane with its own step across and frame word.
ORRELIN_AVX2 void sampled_pixels_avx2(const SpanSampler *s, const SampledPixels *p) {
    if (!s->flat) {
        span_kernels_portable.pixels(s, p);
        return;
    }
    const int hits = (1 << p->count) - 1;
    const __m256i mask = lanes_before(p->count);
    const Rates8 across8 = {_mm256_load_ps(p->across_u), _mm256_load_ps(p->across_v),
                            _mm256_load_ps(p->across_rhw)};
    const Rates8 down8 = {_mm256_load_ps(p->down_u), _mm256_load_ps(p->down_v),
                          _mm256_load_ps(p->down_rhw)};
    const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_load_ps(p->z));
    alignas(32) uint32_t out[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(out),
                       sample8(s, p->u, p->v, p->r, p->g, p->b, across8, down8, inv, hits, mask));
    for (int k = 0; k < p->count; k++) *p->frame[k] = out[k];
}

// Levels out of a gather's reach are left to the portable kernel.
ORRELIN_AVX2 void sampled_avx2(const SpanSampler *s, const SpanChunk *c, SpanValues z, SpanValues u,
                               SpanValues v, SpanValues r, SpanValues g, SpanValues b) {
    if (!s->flat) {
        span_kernels_portable.sampled(s, c, z, u, v, r, g, b);
        return;
    }
    span_chunk_rows(c, [&](int j) ORRELIN_AVX2 {
        sampled_row(s, &c->across[j], c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j],
                    s->modulate ? r[j] : nullptr, s->modulate ? g[j] : nullptr,
                    s->modulate ? b[j] : nullptr);
    });
}

// --- Alpha ---
//
// pixel_alpha_word, pixel_over, pixel_add and pixel_alpha_write lane by lane. Over and added
// light work on 16-bit halves (bytes 0 and 2, bytes 1 and 3), every product and sum within 16
// bits: s * a + d * (255 - a) + 127 is at most 65,152, and x / 255 is modulate16's exact
// quotient. The cover byte is the colour bytes' rule with the fragment's top byte taken as 255:
// (255 * a + d * (255 - a) + 127) / 255 is a + (d * (255 - a) + 127) / 255; likewise added light's
// top byte, d + (255 * a + 127) / 255, is d + a.

ORRELIN_AVX2 inline __m256i div255_16(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(int16_t(0x8081))), 7);
}

ORRELIN_AVX2 inline __m256i over16(__m256i s, __m256i d, __m256i a, __m256i keep) {
    return div255_16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, keep)),
                         _mm256_set1_epi16(127)));
}

ORRELIN_AVX2 inline __m256i pixel_over8(__m256i s, __m256i d) {
    const __m256i a = weight16(_mm256_srli_epi32(s, 24));
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i top = _mm256_or_si256(s, _mm256_set1_epi32(int32_t(0xFF000000u)));
    return _mm256_or_si256(over16(even_bytes(top), even_bytes(d), a, keep),
                           _mm256_slli_epi16(over16(odd_bytes(top), odd_bytes(d), a, keep), 8));
}

ORRELIN_AVX2 inline __m256i pixel_add8(__m256i s, __m256i d) {
    const __m256i a = weight16(_mm256_srli_epi32(s, 24));
    const __m256i top = _mm256_or_si256(s, _mm256_set1_epi32(int32_t(0xFF000000u)));
    const __m256i half = _mm256_set1_epi16(127);
    const __m256i even = div255_16(_mm256_add_epi16(_mm256_mullo_epi16(even_bytes(top), a), half));
    const __m256i odd = div255_16(_mm256_add_epi16(_mm256_mullo_epi16(odd_bytes(top), a), half));
    return _mm256_adds_epu8(d, _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
}

// pixel_color_alpha, or pixel_color with a top byte of 255 where alpha is not carried.
ORRELIN_AVX2 inline __m256i color_word8(const float *r, const float *g, const float *b,
                                        const float *a, __m256 inv) {
    const __m256i cr = pixel_channel8(_mm256_loadu_ps(r), inv);
    const __m256i cg = pixel_channel8(_mm256_loadu_ps(g), inv);
    const __m256i cb = pixel_channel8(_mm256_loadu_ps(b), inv);
    const __m256i top = a ? _mm256_slli_epi32(pixel_channel8(_mm256_loadu_ps(a), inv), 24)
                          : _mm256_set1_epi32(int32_t(0xFF000000u));
    return _mm256_or_si256(_mm256_or_si256(top, _mm256_slli_epi32(cr, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(cg, 8), cb));
}

// The fragments' words of eight lanes meeting the frame: the alpha test drops those below the
// cutoff, the kept lanes that passed the depth test blend or replace, and only replacing writes
// depth.
template <int Blend>
ORRELIN_AVX2 inline void alpha_meet8(const Lanes &l, float *depth, __m256i word, __m256i below) {
    const __m256i kept = _mm256_and_si256(_mm256_castps_si256(l.hit),
                                          _mm256_cmpgt_epi32(_mm256_srli_epi32(word, 24), below));
    const __m256i old = old_colors(l);
    __m256i now;
    if constexpr (Blend == BLEND_OVER)
        now = pixel_over8(word, old);
    else if constexpr (Blend == BLEND_ADD)
        now = pixel_add8(word, old);
    else
        now = word;
    now = _mm256_blendv_epi8(old, now, kept);
    if (l.whole) {
        _mm256_storeu_si256(l.frame, now);
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int *>(l.frame), l.inside, now);
    }
    if constexpr (Blend == BLEND_REPLACE) {
        const __m256 z_now = _mm256_blendv_ps(l.depth, l.z, _mm256_castsi256_ps(kept));
        if (l.whole)
            _mm256_storeu_ps(depth, z_now);
        else
            _mm256_maskstore_ps(depth, l.inside, z_now);
    }
}

template <int Blend>
ORRELIN_AVX2 void alpha_row(const SpanAlpha *alpha, uint32_t *frame, float *depth, int n,
                            const float *zs, const uint32_t *texels, const float *rs,
                            const float *gs, const float *bs, const float *as) {
    const int shade = alpha->shade;
    const bool carried = alpha->carried;
    const __m256i opaque = _mm256_set1_epi32(carried ? 0 : int32_t(0xFF000000u));
    const __m256i below = _mm256_set1_epi32(static_cast<int32_t>(alpha->cutoff) - 1);
    for (int i = 0; i < n; i += 8) {
        const Lanes l = load_lanes(frame + i, depth + i, zs + i, n - i);
        if (_mm256_testz_ps(l.hit, l.hit)) continue;
        const __m256 inv = _mm256_div_ps(_mm256_set1_ps(1.0f), l.z);
        __m256i word;
        if (shade == ALPHA_SHADE_COLOR) {
            word = color_word8(rs + i, gs + i, bs + i, carried ? as + i : nullptr, inv);
        } else {
            word = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(texels + i));
            if (shade == ALPHA_SHADE_MODULATED)
                word = pixel_modulate8(
                    word, color_word8(rs + i, gs + i, bs + i, carried ? as + i : nullptr, inv));
            else if (shade == ALPHA_SHADE_LINEAR)
                word = pixel_modulate_linear8(
                    word, color_word8(rs + i, gs + i, bs + i, carried ? as + i : nullptr, inv));
            word = _mm256_or_si256(word, opaque);
        }
        alpha_meet8<Blend>(l, depth + i, word, below);
    }
}

// Texels alone: the texture kernel's addresses and gather, for the lanes that pass, and then the
// alpha rules, in one pass.
template <int Blend>
ORRELIN_AVX2 void alpha_texture_row(const SpanAlpha *alpha, const TexelSource *t, uint32_t *frame,
                                    float *depth, int n, const float *zs, const float *us,
                                    const float *vs) {
    const __m256i opaque = _mm256_set1_epi32(alpha->carried ? 0 : int32_t(0xFF000000u));
    const __m256i below = _mm256_set1_epi32(static_cast<int32_t>(alpha->cutoff) - 1);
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
        const __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index,
                                                          _mm256_castps_si256(l.hit), 4);
        alpha_meet8<Blend>(l, depth + i, _mm256_or_si256(texel, opaque), below);
    }
}

ORRELIN_AVX2 void alpha_texture_avx2(const SpanAlpha *alpha, const TexelSource *t,
                                     const SpanChunk *c, SpanValues z, SpanValues u, SpanValues v) {
    if (!t->base) {
        span_alpha_texture_portable(alpha, t, c, z, u, v);
        return;
    }
    auto rows = [&](auto rule) ORRELIN_AVX2 {
        span_chunk_rows(c, [&](int j) ORRELIN_AVX2 {
            rule(alpha, t, c->frame[j], c->depth[j], c->n[j], z[j], u[j], v[j]);
        });
    };
    if (alpha->blend == BLEND_OVER)
        rows(alpha_texture_row<BLEND_OVER>);
    else if (alpha->blend == BLEND_ADD)
        rows(alpha_texture_row<BLEND_ADD>);
    else
        rows(alpha_texture_row<BLEND_REPLACE>);
}

ORRELIN_AVX2 void alpha_avx2(const SpanAlpha *alpha, const SpanChunk *c, SpanValues z,
                             const uint32_t (*texels)[span_chunk], SpanValues r, SpanValues g,
                             SpanValues b, SpanValues a) {
    auto rows = [&](auto rule) ORRELIN_AVX2 {
        span_chunk_rows(c, [&](int j) ORRELIN_AVX2 {
            rule(alpha, c->frame[j], c->depth[j], c->n[j], z[j], texels ? texels[j] : nullptr,
                 r ? r[j] : nullptr, g ? g[j] : nullptr, b ? b[j] : nullptr, a ? a[j] : nullptr);
        });
    };
    if (alpha->blend == BLEND_OVER)
        rows(alpha_row<BLEND_OVER>);
    else if (alpha->blend == BLEND_ADD)
        rows(alpha_row<BLEND_ADD>);
    else
        rows(alpha_row<BLEND_REPLACE>);
}

const SpanKernels kernels = {walk_avx2,           texture_avx2, color_avx2,        sampled_avx2,
                             sampled_pixels_avx2, alpha_avx2,   alpha_texture_avx2};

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
