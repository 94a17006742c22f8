#pragma once

// 7. Pixels: the depth test, the texel index and the colour of one pixel, the one statement of
// each rule.

#include <cstdint>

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

} // namespace orrelin
