/*
 * Turns an image file in memory into a texture of packed 0x00RRGGBB texels. The decoder goes from
 * the cheapest test to the dearest: signature, file length, the dimensions in the header, and then
 * the pixels. The full-size image lives in temporary buffers, and the reducing step writes the
 * result to the caller's texture.
 */
#include "model/model_texture.h"

#include <vector>

// The decoder is a third-party single-header library, our copy with the checks of
// model/third_party/README.md, compiled only here with its warnings silenced. Only PNG and JPEG,
// from memory; no SIMD, so the JPEG transform and colour conversion run the same integer code on
// every processor.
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

// Keeps the decoder's own limit equal to the one tested and reported below, so changing either
// alone stops the build.
static_assert(STBI_MAX_DIMENSIONS == MODEL_MAX_IMAGE_SIDE);


bool model_texture_decode(const unsigned char *bytes, size_t size, ModelTexture *out,
                          std::string *error) {
    // Four signature bytes are enough to choose the format; the rest is left to the decoder.
    const bool png =
        size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        *error = "not a PNG or JPEG image";
        return false;
    }
    // The decoder takes the length as an int, so a larger size must be turned away before the
    // cast.
    if (size > static_cast<size_t>(INT32_MAX)) {
        *error = "too large an image file";
        return false;
    }
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // This reads the dimensions without decoding the pixels, so an oversized image is refused
    // before memory is taken for it.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        *error = png ? "a damaged PNG image" : "a damaged JPEG image";
        return false;
    }
    if (w < 1 || h < 1 || w > MODEL_MAX_IMAGE_SIDE || h > MODEL_MAX_IMAGE_SIDE ||
        static_cast<long long>(w) * h > MODEL_MAX_IMAGE_TEXELS) {
        *error = "an image of " + std::to_string(w) + "x" + std::to_string(h) +
                 " texels, more than " + std::to_string(MODEL_MAX_IMAGE_SIDE) + " on a side or " +
                 std::to_string(MODEL_MAX_IMAGE_TEXELS) + " in all";
        return false;
    }
    // The final 3 asks for three bytes a texel whatever the file stores, which the packing loop
    // relies on; channels still receives the file's own count.
    unsigned char *rgb = stbi_load_from_memory(bytes, length, &w, &h, &channels, 3);
    if (!rgb) {
        *error = png ? "a damaged PNG image" : "a damaged JPEG image";
        return false;
    }
    std::vector<uint32_t> texels;
    // The decoder's buffer has no owner that frees it, so it must be released by hand if this
    // allocation throws.
    try {
        texels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    } catch (...) {
        stbi_image_free(rgb);
        throw;
    }
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    stbi_image_free(rgb);
    model_texture_reduce(texels.data(), w, h, out);
    return true;
}

void model_texture_reduce(const uint32_t *texels, int w, int h, ModelTexture *out) {
    const int side = w > h ? w : h;
    // Division rounded up: a side one texel over the maximum already gives k = 2.
    const int k = (side + MODEL_MAX_TEXTURE_SIDE - 1) / MODEL_MAX_TEXTURE_SIDE;
    if (k <= 1) {
        out->width = w;
        out->height = h;
        out->texels.assign(texels, texels + static_cast<size_t>(w) * static_cast<size_t>(h));
        return;
    }
    out->width = (w + k - 1) / k;
    out->height = (h + k - 1) / k;
    // The output is overwritten before the source is read, so texels must not point into
    // out->texels.
    out->texels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (int oy = 0; oy < out->height; oy++) {
        for (int ox = 0; ox < out->width; ox++) {
            uint32_t r = 0, g = 0, b = 0, n = 0;
            // Blocks are cut off at the image's edge: with w = 7 and k = 3 the columns are 0-2,
            // 3-5 and 6 alone. Each block holds at least one texel, because the output size is
            // rounded up from the input, so n is never 0.
            for (int y = oy * k; y < oy * k + k && y < h; y++) {
                for (int x = ox * k; x < ox * k + k && x < w; x++) {
                    const uint32_t t = texels[static_cast<size_t>(y) * static_cast<size_t>(w) + x];
                    r += t >> 16 & 0xFF;
                    g += t >> 8 & 0xFF;
                    b += t & 0xFF;
                    n++;
                }
            }
            // Adding n / 2 rounds to nearest: a sum of 7 over 4 texels gives (7 + 2) / 4 = 2, not
            // 1.
            out->texels[static_cast<size_t>(oy) * static_cast<size_t>(out->width) + ox] =
                (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
        }
    }
}

} // namespace orrelin
