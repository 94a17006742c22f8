#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orrelin {

// The project's one image decoder: PNG and JPEG from memory, for model textures and for the
// reference pictures that orrelin-frame compares with. Integer code throughout (no SIMD paths,
// signed overflow wrapping), so a file gives the same pixels on every build.

// Whether the bytes start like a PNG or a JPEG file.
bool model_image_is_png(const unsigned char *bytes, size_t size);
bool model_image_is_jpeg(const unsigned char *bytes, size_t size);

// The size in the image's header, read without decoding anything. A PNG whose chunks do not lie
// within the file, or with an empty image-data chunk, is refused here, before any allocation
// (the decoder sizes its buffers by what the chunks claim). False, with the reason in *error,
// for another format or a damaged header.
bool model_image_size(const unsigned char *bytes, size_t size, int *width, int *height,
                      std::string *error);

// Decodes the image to 8-bit RGB triples, rows packed, row 0 at the top (16-bit channels keep
// their high byte, grey is repeated, alpha is dropped). Checks what model_image_size checks
// first. At most 8192 pixels on a side.
bool model_image_decode_rgb(const unsigned char *bytes, size_t size,
                            std::vector<unsigned char> *rgb, int *width, int *height,
                            std::string *error);

// The same decode to 8-bit RGBA quadruples, alpha kept: a PNG's own alpha, its grey + alpha, a
// palette's tRNS or a tRNS colour key; 255 where the image has none (JPEG, plain RGB or grey).
bool model_image_decode_rgba(const unsigned char *bytes, size_t size,
                             std::vector<unsigned char> *rgba, int *width, int *height,
                             std::string *error);

} // namespace orrelin
