#pragma once

// Light is summed in linear light, as glTF's colours mean, and encoded to sRGB for the frame.

#include <cstdint>

namespace orrelin {

// The steps of linear light the encoding is tabled at: 0 .. 4095.
constexpr int MODEL_SRGB_STEPS = 4096;

// model_srgb_table[i]: the sRGB encoding of i / 4095 in 65535ths (model/srgb_table.cpp).
extern const uint16_t model_srgb_table[MODEL_SRGB_STEPS];

// The sRGB encoding of linear light c, 0 .. 1: c held to 0 .. 1 (NaN 0), its step
// trunc(c * 4095 + 0.5), and that step's table entry * (1 / 65535).
inline float model_srgb_encode(float c) {
    c = c > 0.0f ? c : 0.0f;
    c = c < 1.0f ? c : 1.0f;
    const int step = static_cast<int>(c * 4095.0f + 0.5f);
    return static_cast<float>(model_srgb_table[step]) * (1.0f / 65535.0f);
}

} // namespace orrelin
