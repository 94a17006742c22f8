#include "tools/png_read.h"

#include <climits>
#include <cstring>

// The decoder is a third-party single-header library; its own code is compiled only here, with its
// warnings silenced so that the rest of the build stays warning-clean.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

bool png_decode_to_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                       int *width, int *height, std::string *error) {
    if (png.size() < 8 || std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8) != 0) {
        *error = "not a PNG image";
        return false;
    }
    if (png.size() > static_cast<size_t>(INT_MAX)) {
        *error = "too large a PNG file";
        return false;
    }
    int channels = 0;
    unsigned char *pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), width,
                                                  height, &channels, 3);
    if (!pixels) {
        *error = "a damaged PNG image";
        return false;
    }
    rgb->assign(pixels, pixels + 3 * static_cast<size_t>(*width) * static_cast<size_t>(*height));
    stbi_image_free(pixels);
    return true;
}
