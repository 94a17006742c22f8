#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/model.h"

namespace orrelin {

// The size of the PNG or JPEG file image a texture would come from, read from its header: false,
// with the reason in *error, for another format, a damaged header, or a size past
// MODEL_MAX_IMAGE_SIDE on a side or MODEL_MAX_IMAGE_TEXELS in all. Nothing is decoded.
bool model_texture_size(const unsigned char *bytes, size_t size, int *width, int *height,
                        std::string *error);

// Decodes a PNG or JPEG file image into *out, reduced to at most MODEL_MAX_TEXTURE_SIDE texels on
// a side by model_texture_reduce, with its chain made by model_texture_mipmap, after the checks
// of model_texture_size. False, with the reason
// in *error, where those fail or the image is damaged.
bool model_texture_decode(const unsigned char *bytes, size_t size, ModelTexture *out,
                          std::string *error);

// Shrinks w x h texels (0xAARRGGBB, rows packed) by the smallest whole factor k that brings both
// sides to MODEL_MAX_TEXTURE_SIDE or less: the result is ceil(w / k) x ceil(h / k), each texel the
// rounded mean, (sum + n / 2) / n in integers, of each channel (alpha too) over its k x k block
// (fewer texels along the right and bottom edges). A texture that fits already is copied as it is.
void model_texture_reduce(const uint32_t *texels, int w, int h, ModelTexture *out);

// The size model_texture_reduce gives a w x h image.
void model_texture_reduced_size(int w, int h, int *out_w, int *out_h);

// Makes texture->chain from its texels: every level below the base, by mipmap_reduce.
void model_texture_mipmap(ModelTexture *texture);

// The levels of texture as device_set_texture_levels takes them, the base first, written to
// levels (room for DEVICE_MAX_TEXTURE_LEVELS); returns how many. Nothing is copied.
int model_texture_levels(const ModelTexture *texture, TextureLevel *levels);

} // namespace orrelin
