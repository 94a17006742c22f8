#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/model.h"

namespace orrelin {

// Decodes a PNG or JPEG file image into *out, reduced to at most MODEL_MAX_TEXTURE_SIDE texels on
// a side by model_texture_reduce. The decoders are integer code throughout (no SIMD paths, signed
// overflow wrapping), so a file gives the same texels on every build. False, with the reason in *error, for another format,
// a damaged file or one past MODEL_MAX_IMAGE_SIDE or MODEL_MAX_IMAGE_TEXELS.
bool model_texture_decode(const unsigned char *bytes, size_t size, ModelTexture *out,
                          std::string *error);

// Shrinks w x h texels (0x00RRGGBB, rows packed) by the smallest whole factor k that brings both
// sides to MODEL_MAX_TEXTURE_SIDE or less: the result is ceil(w / k) x ceil(h / k), each texel the
// rounded mean, (sum + n / 2) / n in integers, of each channel over its k x k block (fewer texels
// along the right and bottom edges). A texture that fits already is copied as it is.
void model_texture_reduce(const uint32_t *texels, int w, int h, ModelTexture *out);

} // namespace orrelin
