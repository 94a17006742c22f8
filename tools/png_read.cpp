#include "tools/png_read.h"

#include <climits>
#include <cstdint>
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
// No reference the tool compares with can be larger than a frame it draws (8192 x 8192), so a
// file that claims more is refused before anything is allocated for it.
#define STBI_MAX_DIMENSIONS 8192
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Whether every chunk the file announces lies within it. The decoder sizes its buffer by the
// lengths the chunks claim before it reads their data, so a file of a few bytes could otherwise
// ask for gigabytes. An empty image-data chunk, which no encoder writes, is refused too: the
// decoder would copy it from a null buffer.
bool chunks_fit(const std::vector<unsigned char> &png) {
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                                uint32_t{png[at + 2]} << 8 | uint32_t{png[at + 3]};
        if (length > png.size() - at - 8 || png.size() - at - 8 - length < 4) return false;
        if (std::memcmp(&png[at + 4], "IEND", 4) == 0) return true;
        if (length == 0 && std::memcmp(&png[at + 4], "IDAT", 4) == 0) return false;
        at += 12 + size_t{length};
    }
    return at == png.size();
}

} // namespace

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
    if (!chunks_fit(png)) {
        *error = "a damaged PNG image";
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
