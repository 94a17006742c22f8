#pragma once

// The tables of sRGB's curve that MODE_LINEAR modulates by (raster/stages/pixel.h,
// pixel_modulate_linear): 8-bit encoded values to 16-bit linear light, and 13-bit linear light back.

#include <cstdint>

namespace orrelin {

extern const uint16_t srgb_decode_table[256 + 2];
extern const uint8_t srgb_encode_table[8192 + 4];

} // namespace orrelin
