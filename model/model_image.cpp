// The image decoder, the one copy of stb_image the project compiles (model/third_party/), with
// the file checks it lacks made before it runs.
#include "model/model_image.h"

#include <cstdint>
#include <cstring>

#include "model/model.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_SIMD
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 8192
#include "model/third_party/stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orrelin {

static_assert(STBI_MAX_DIMENSIONS == MODEL_MAX_IMAGE_SIDE);

namespace {

uint32_t big_endian(const unsigned char *p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Whether every chunk up to IEND lies within the file, its CRC included, and no image-data chunk
// is empty (no encoder writes one, and the decoder would copy it from a null pointer).
bool png_chunks_fit(const unsigned char *png, size_t size) {
    size_t at = 8;
    while (at + 8 <= size) {
        const uint32_t length = big_endian(png + at);
        if (length > size - at - 8 || size - at - 8 - length < 4) return false;
        if (std::memcmp(png + at + 4, "IEND", 4) == 0) return true;
        if (length == 0 && std::memcmp(png + at + 4, "IDAT", 4) == 0) return false;
        at += 12 + size_t{length};
    }
    return at == size;
}

const char *damaged(const unsigned char *bytes, size_t size) {
    return model_image_is_png(bytes, size) ? "a damaged PNG image" : "a damaged JPEG image";
}

// The format and the PNG chunk checks, shared by the size and the decode.
bool image_checked(const unsigned char *bytes, size_t size, std::string *error) {
    const bool png = model_image_is_png(bytes, size);
    if (!png && !model_image_is_jpeg(bytes, size)) {
        *error = "not a PNG or JPEG image";
        return false;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        *error = "too large an image file";
        return false;
    }
    if (png && !png_chunks_fit(bytes, size)) {
        *error = damaged(bytes, size);
        return false;
    }
    return true;
}

} // namespace

bool model_image_is_png(const unsigned char *bytes, size_t size) {
    return size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool model_image_is_jpeg(const unsigned char *bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool model_image_size(const unsigned char *bytes, size_t size, int *width, int *height,
                      std::string *error) {
    if (!image_checked(bytes, size, error)) return false;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), width, height, &channels)) {
        *error = damaged(bytes, size);
        return false;
    }
    return true;
}

namespace {

// The decode to channels bytes a pixel (3 or 4), shared by both decodes.
bool decode_channels(const unsigned char *bytes, size_t size, int channels,
                     std::vector<unsigned char> *out, int *width, int *height, std::string *error) {
    if (!image_checked(bytes, size, error)) return false;
    int in_file = 0;
    unsigned char *pixels =
        stbi_load_from_memory(bytes, static_cast<int>(size), width, height, &in_file, channels);
    if (!pixels) {
        *error = damaged(bytes, size);
        return false;
    }
    try {
        out->assign(pixels, pixels + static_cast<size_t>(channels) * static_cast<size_t>(*width) *
                                         static_cast<size_t>(*height));
    } catch (...) {
        stbi_image_free(pixels);
        throw;
    }
    stbi_image_free(pixels);
    return true;
}

} // namespace

bool model_image_decode_rgb(const unsigned char *bytes, size_t size,
                            std::vector<unsigned char> *rgb, int *width, int *height,
                            std::string *error) {
    return decode_channels(bytes, size, 3, rgb, width, height, error);
}

bool model_image_decode_rgba(const unsigned char *bytes, size_t size,
                             std::vector<unsigned char> *rgba, int *width, int *height,
                             std::string *error) {
    return decode_channels(bytes, size, 4, rgba, width, height, error);
}

} // namespace orrelin
