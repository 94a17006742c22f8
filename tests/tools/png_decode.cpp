// The PNG decoder used to read back the tool's output: a third-party single-header library,
// compiled only here with its warnings silenced.
#include "png_decode.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

bool png_decode_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                    int *width, int *height) {
    int channels = 0;
    unsigned char *pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), width,
                                                  height, &channels, 3);
    if (!pixels) return false;
    rgb->assign(pixels, pixels + 3 * static_cast<size_t>(*width) * static_cast<size_t>(*height));
    stbi_image_free(pixels);
    return channels == 3;
}
