#pragma once

// 7. Pixels: the depth test, the texel index and the colour of one pixel, the one statement of
// each rule.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "raster/device.h"
#include "raster/stages/srgb_tables.h"

namespace orrelin {

// Written once for the plain row walk, device_sample and the portable span kernels. The AVX2
// kernels (raster/kernels/span_kernels_avx2.cpp) give each rule eight lanes at a time, one
// vector function per rule, named after it with an 8; the kernel tests pin them to these functions.

// The depth test: a pixel passes when its rhw is at least the stored one; NaN never passes.
inline bool pixel_passes(float rhw, float stored) {
    return rhw >= stored;
}

// Nearest-texel index from c = coordinate * (size - 1) + 0.5: trunc(c) clamped to 0..hi, where hi
// is size - 1 as a float; NaN gives 0. Clamping before the conversion keeps it in range.
inline int32_t pixel_texel_index(float c, float hi) {
    c = c > 0.0f ? c : 0.0f; // also NaN -> 0
    c = c < hi ? c : hi;
    return static_cast<int32_t>(c);
}

// --- Sampling under other wraps and filters ---
//
// The default sampler (both axes clamped, both filters nearest) is pixel_texel_index alone, on
// every path. Every other choice is the rules below, in this order, on each axis apart: the
// coordinate brought into [0, 1] by its wrap (pixel_wrap_coordinate), then the texel index
// (pixel_nearest_index, or on a clamped axis under the nearest filter pixel_texel_index as by
// default), or the two texels and the weight of the second (pixel_bilinear_taps), then the
// blend of four texels (pixel_blend). Texel i covers [i, i + 1) of coordinate * size, so texel
// centres lie at (i + 0.5) / size and a repeating texture has no seam.

// u brought into [0, 1] by its axis's wrap, in single precision: clamp keeps u; repeat takes
// u - floor(u); mirror takes c = (u * 0.5 - floor(u * 0.5)) * 2, then 2 - c where c > 1. The
// result is then clamped to [0, 1], NaN giving 0: so infinities (whose reduction is NaN) give 0,
// and a huge u, already a whole number, gives 0 (repeat) or 0 or 1 (mirror).
inline float pixel_wrap_coordinate(float u, int wrap) {
    float c = u;
    if (wrap == WRAP_REPEAT) {
        c = u - std::floor(u);
    } else if (wrap == WRAP_MIRROR) {
        const float t = u * 0.5f;
        c = (t - std::floor(t)) * 2.0f;
        c = c > 1.0f ? 2.0f - c : c;
    }
    c = c > 0.0f ? c : 0.0f; // also NaN -> 0
    return c < 1.0f ? c : 1.0f;
}

// The nearest texel to a wrapped coordinate c (0..1) on an axis of size texels (as a float):
// trunc(c * size) clamped to 0..size - 1. (c = 1 arises from a mirror's fold or a repeat whose
// u lies within rounding below a whole number; both mean the last texel.)
inline int32_t pixel_nearest_index(float c, float size) {
    return pixel_texel_index(c * size, size - 1.0f);
}

// The two texels a bilinear sample blends on one axis, and the weight of the second in 256ths.
struct PixelTaps {
    int32_t first, second;
    uint32_t weight; // 0..255
};

// From a wrapped coordinate c (0..1) on an axis of n texels (size, the same as a float):
// p = c * size + 0.5, k = trunc(p) (p lies in 0.5 .. size + 0.5, so k in 0..n), the texels k - 1
// and k with weight trunc((p - k) * 256) (p - k and the scaling are exact). Texels past an edge
// are the other edge's under repeat, the edge's own under clamp and mirror.
inline PixelTaps pixel_bilinear_taps(float c, float size, int32_t n, int wrap) {
    const float p = c * size + 0.5f;
    const int32_t k = static_cast<int32_t>(p);
    const float fraction = (p - static_cast<float>(k)) * 256.0f;
    PixelTaps taps{k - 1, k, static_cast<uint32_t>(static_cast<int32_t>(fraction))};
    if (wrap == WRAP_REPEAT) {
        taps.first = taps.first < 0 ? n - 1 : taps.first;
        taps.second = taps.second < n ? taps.second : 0;
    } else {
        taps.first = taps.first < 0 ? 0 : taps.first;
        taps.second = taps.second < n ? taps.second : n - 1;
    }
    return taps;
}

// Four texels blended, each of the word's four bytes apart: with a, b the top pair and c, d the
// bottom pair, fx the weight of b and d and fy that of c and d (in 256ths),
// top = a * (256 - fx) + b * fx, bottom = c * (256 - fx) + d * fx, and the byte
// (top * (256 - fy) + bottom * fy + 32768) >> 16, rounded half up; all in 32-bit unsigned
// integers, which they cannot overflow. Weights of 0 give a back unchanged.
inline uint32_t pixel_blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx,
                            uint32_t fy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = ((a >> shift) & 255u) * (256u - fx) + ((b >> shift) & 255u) * fx;
        const uint32_t bottom = ((c >> shift) & 255u) * (256u - fx) + ((d >> shift) & 255u) * fx;
        out |= ((top * (256u - fy) + bottom * fy + 32768u) >> 16) << shift;
    }
    return out;
}

// --- Minification and mipmaps ---
//
// A pixel is minified when its footprint spans more than one base texel (pixel_footprint > 1);
// only then do the minification filter and, for a mipmapped one, the level of detail apply.

// The square of a pixel's footprint in base texels: with u, v its coordinates, inv = 1 / rhw,
// (su, sv, sw) the span's step across and (du, dv, dw) the rates a row down (premultiplied u, v
// and rhw), the derivatives of the coordinates are ux = (su - u * sw) * inv, vx = (sv - v * sw) *
// inv, uy = (du - u * dw) * inv, vy = (dv - v * dw) * inv; then a = ux * width, b = vx * height,
// c = uy * width, d = vy * height (sizes as floats), across = a * a + b * b, down = c * c + d * d,
// and the footprint is across where across > down, else down (so NaN anywhere gives a value that
// is not > 1, or down's, and NaN counts as magnified).
inline float pixel_footprint(float u, float v, float inv, float su, float sv, float sw, float du,
                             float dv, float dw, float width, float height) {
    const float a = ((su - u * sw) * inv) * width, b = ((sv - v * sw) * inv) * height;
    const float c = ((du - u * dw) * inv) * width, d = ((dv - v * dw) * inv) * height;
    const float across = a * a + b * b, down = c * c + d * d;
    return across > down ? across : down;
}

// The level of detail, in 256ths of a level, of a footprint f > 1: half of log2 f, read from the
// float's bits as its exponent e = (bits >> 23) - 127 plus eight bits of its fraction
// t = (bits >> 15) & 255, so (256 * e + t) >> 1, between 0 and 16,384 (infinity).
inline int32_t pixel_lod(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const int32_t e = static_cast<int32_t>(bits >> 23) - 127;
    const int32_t t = static_cast<int32_t>((bits >> 15) & 255u);
    return (256 * e + t) >> 1;
}

// The level a mipmap-nearest filter reads at lod (256ths): (lod + 127) >> 8, so a level is taken
// from half a level below it, and never past last.
inline int32_t pixel_level_nearest(int32_t lod, int32_t last) {
    const int32_t level = (lod + 127) >> 8;
    return level < last ? level : last;
}

// Two colours mixed, each byte apart: (a * (256 - w) + b * w + 128) >> 8, w in 256ths of b.
inline uint32_t pixel_mix(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t mixed = ((a >> shift) & 255u) * (256u - w) + ((b >> shift) & 255u) * w;
        out |= ((mixed + 128u) >> 8) << shift;
    }
    return out;
}

// A texel times a colour, each byte apart: (t * c + 127) / 255, the product rounded to the nearest
// (no product lies halfway), so white leaves a texel as it is and black makes it black.
inline uint32_t pixel_modulate(uint32_t texel, uint32_t color) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t product = ((texel >> shift) & 255u) * ((color >> shift) & 255u);
        out |= ((product + 127u) / 255u) << shift;
    }
    return out;
}

// A texel times a colour in linear light (MODE_LINEAR): each colour byte's texel t decoded from
// sRGB to 16-bit linear light, D = srgb_decode_table[t], times the colour byte c taken as linear
// light in 256ths, c + (c >> 7) (so 255 is 256: white leaves a texel as it is), p = (D * that) >> 8,
// and encoded back from 13 bits, srgb_encode_table[p >> 3]; the top byte as pixel_modulate's.
inline uint32_t pixel_modulate_linear(uint32_t texel, uint32_t color) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (color >> shift) & 255u;
        const uint32_t p = (srgb_decode_table[(texel >> shift) & 255u] * (c + (c >> 7))) >> 8;
        out |= srgb_encode_table[p >> 3] << shift;
    }
    const uint32_t alpha = ((texel >> 24) * (color >> 24) + 127u) / 255u;
    return out | alpha << 24;
}

// The modulation a device asks for: in linear light under MODE_LINEAR, else pixel_modulate.
inline uint32_t pixel_modulate_as(uint32_t texel, uint32_t color, bool linear) {
    return linear ? pixel_modulate_linear(texel, color) : pixel_modulate(texel, color);
}

// One colour channel of a pixel: trunc((premultiplied * inv) * 255) clamped to 0..255, NaN
// giving 0, where inv = 1 / rhw.
inline uint32_t pixel_channel(float premultiplied, float inv) {
    float c = (premultiplied * inv) * 255.0f;
    c = c > 0.0f ? c : 0.0f;
    c = c < 255.0f ? c : 255.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(c));
}

// The packed 0x00RRGGBB colour of premultiplied r, g, b.
inline uint32_t pixel_color(float r, float g, float b, float inv) {
    return (pixel_channel(r, inv) << 16) | (pixel_channel(g, inv) << 8) | pixel_channel(b, inv);
}

// --- Alpha ---
//
// While the alpha test or blending is on (pixel_alpha_on), a fragment's word carries its alpha in
// the top byte. Under MODE_ALPHA that is a texel's own top byte, the modulated texel's (the vertex
// colour's alpha in the colour's top byte), or the vertex colour's alpha (pixel_color_alpha);
// otherwise, and for a depth-only fragment, 255.

inline bool pixel_alpha_on(const Device *device) {
    return device->blend != BLEND_REPLACE || device->alpha_cutoff != 0;
}

// The packed 0xAARRGGBB colour of premultiplied r, g, b, a, each by pixel_channel.
inline uint32_t pixel_color_alpha(float r, float g, float b, float a, float inv) {
    return (pixel_channel(a, inv) << 24) | pixel_color(r, g, b, inv);
}

// Source-over: fragment s by its alpha a = s >> 24 over pixel d, each of the colour bytes
// (s * a + d * (255 - a) + 127) / 255, rounded to the nearest, and the top byte the cover of both,
// a + (d's top * (255 - a) + 127) / 255. a = 255 gives s's colour, a = 0 leaves d.
inline uint32_t pixel_over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, keep = 255u - a;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((s >> shift) & 255u) * a + ((d >> shift) & 255u) * keep;
        out |= ((sum + 127u) / 255u) << shift;
    }
    return out | (a + ((d >> 24) * keep + 127u) / 255u) << 24;
}

// Added light: each colour byte of d plus (s * a + 127) / 255 of fragment s's, and the top byte d's
// plus a, each at most 255.
inline uint32_t pixel_add(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sum = ((d >> shift) & 255u) + (((s >> shift) & 255u) * a + 127u) / 255u;
        out |= (sum < 255u ? sum : 255u) << shift;
    }
    const uint32_t top = (d >> 24) + a;
    return out | (top < 255u ? top : 255u) << 24;
}

// What a fragment's colour comes from while alpha is on: the vertex colour, the texel, or the
// texel times the vertex colour (MODE_MODULATE).
enum : int { ALPHA_SHADE_COLOR, ALPHA_SHADE_TEXEL, ALPHA_SHADE_MODULATED, ALPHA_SHADE_LINEAR };

// The shade of a device's mode that fills (MODE_TEXTURE or MODE_COLOR set): the vertex colour, the
// texel, or the texel modulated by it (in linear light under MODE_LINEAR).
inline int pixel_alpha_shade(int mode) {
    if (!(mode & MODE_TEXTURE)) return ALPHA_SHADE_COLOR;
    if (!(mode & MODE_MODULATE)) return ALPHA_SHADE_TEXEL;
    return mode & MODE_LINEAR ? ALPHA_SHADE_LINEAR : ALPHA_SHADE_MODULATED;
}

// The word of a fragment while alpha is on, from its texel (unless shade is ALPHA_SHADE_COLOR) and
// its premultiplied colour r, g, b, a (unless shade is ALPHA_SHADE_TEXEL; a read only where
// carried, under MODE_ALPHA), inv = 1 / rhw. Not carried, the top byte is 255.
inline uint32_t pixel_alpha_word(int shade, bool carried, uint32_t texel, float r, float g,
                                 float b, float a, float inv) {
    if (shade == ALPHA_SHADE_TEXEL) return carried ? texel : texel | 0xFF000000u;
    const uint32_t color =
        carried ? pixel_color_alpha(r, g, b, a, inv) : pixel_color(r, g, b, inv) | 0xFF000000u;
    if (shade == ALPHA_SHADE_COLOR) return color;
    const uint32_t word = pixel_modulate_as(texel, color, shade == ALPHA_SHADE_LINEAR);
    return carried ? word : word | 0xFF000000u;
}

// A fragment with word s that passed the depth test at rhw z, under blend and the alpha test's
// cutoff: dropped below the cutoff; else written as s with its depth (BLEND_REPLACE), or blended
// into the pixel with the depth left as it was.
inline void pixel_alpha_write(int blend, uint32_t cutoff, uint32_t s, float z, uint32_t *frame,
                              float *depth) {
    if ((s >> 24) < cutoff) return;
    if (blend == BLEND_OVER) {
        *frame = pixel_over(s, *frame);
    } else if (blend == BLEND_ADD) {
        *frame = pixel_add(s, *frame);
    } else {
        *frame = s;
        *depth = z;
    }
}

// The same under the device's alpha test and blend.
inline void pixel_write_alpha(const Device *device, uint32_t s, float z, uint32_t *frame,
                              float *depth) {
    pixel_alpha_write(device->blend, static_cast<uint32_t>(device->alpha_cutoff), s, z, frame,
                      depth);
}

} // namespace orrelin
