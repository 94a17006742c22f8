#pragma once

// The tables of sRGB's curve that MODE_LINEAR modulates by (raster/stages/pixel.h,
// pixel_modulate_linear): 8-bit encoded values to 16-bit linear light, and 13-bit linear light back.

#include <cstdint>

namespace orrelin {

extern const uint32_t srgb_decode_table[256];  // 0 .. 65535
extern const uint32_t srgb_encode_table[8192]; // 0 .. 255

} // namespace orrelin
