#include "model/model_texture.h"

#include <vector>

// The decoder is a third-party single-header library, compiled only here with its warnings
// silenced. Only PNG and JPEG, from memory; no SIMD, so the JPEG transform and colour conversion
// run the same integer code on every processor.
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
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace orrelin {

static_assert(STBI_MAX_DIMENSIONS == MODEL_MAX_IMAGE_SIDE);

namespace {

// The tables of the Huffman segment whose length field is at bytes[at], read as the decoder
// reads them: table after table while its count of bytes left is above zero, even where a table
// runs past the segment's end, and zeros past the file's end. False when one of them declares
// more than 256 codes. Marks the tables it defines.
bool huffman_segment_fits(const unsigned char *bytes, size_t size, size_t at, bool defined[2][4]) {
    auto byte = [&](size_t i) -> size_t { return i < size ? bytes[i] : 0; };
    long long left = static_cast<long long>(byte(at) << 8 | byte(at + 1)) - 2;
    for (size_t p = at + 2; left > 0;) {
        size_t codes = 0;
        for (size_t i = 1; i <= 16; i++) codes += byte(p + i);
        if (codes > 256) return false;
        const size_t tc = byte(p) >> 4, th = byte(p) & 15;
        if (tc <= 1 && th <= 3) defined[tc][th] = true;
        p += 17 + codes;
        left -= static_cast<long long>(17 + codes);
    }
    return true;
}

// Whether a JPEG file's Huffman tables are sound as the decoder of the stb version Debian 12
// packages (2.27) needs them: no table holds more than the 256 codes it has room for (the decoder
// writes past its tables otherwise), and every scan uses only tables defined before it (the
// decoder reads past an undefined one). Files that break either are refused before they get
// there. The first rule is checked wherever a Huffman segment could begin, whatever the bytes
// around it; for the second the segments are walked as the decoder walks them, stepping over
// stray bytes between segments and over the entropy-coded data after each scan header.
bool jpeg_tables_sound(const unsigned char *bytes, size_t size) {
    bool defined[2][4] = {}; // [DC, AC][table]
    for (size_t at = 0; at + 1 < size; at++)
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xC4 &&
            !huffman_segment_fits(bytes, size, at + 2, defined))
            return false;
    for (auto &kind : defined)
        for (bool &table : kind) table = false;
    size_t at = 2; // after the start-of-image marker
    while (at + 1 < size) {
        if (bytes[at] != 0xFF) { // stray bytes between segments are skipped
            at++;
            continue;
        }
        while (at < size && bytes[at] == 0xFF) at++;
        if (at >= size) return true;
        const unsigned char marker = bytes[at++];
        if (marker == 0xD9) return true;                                    // end of image
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue; // no length
        if (marker == 0x00) continue;
        if (at + 2 > size) return true;
        const size_t length = size_t{bytes[at]} << 8 | bytes[at + 1];
        if (length < 2) return true;
        const size_t end = at + length < size ? at + length : size;
        if (marker == 0xC4) huffman_segment_fits(bytes, size, at, defined);
        if (marker == 0xDA && at + 3 <= end) {
            const size_t components = bytes[at + 2];
            const size_t spectrum = at + 3 + 2 * components; // Ss, then Se
            if (spectrum + 2 > end) return true;
            const int ss = bytes[spectrum], se = bytes[spectrum + 1];
            for (size_t c = 0; c < components; c++) {
                const int tables = bytes[at + 4 + 2 * c];
                const int dc = tables >> 4, ac = tables & 15;
                if (ss == 0 && (dc > 3 || !defined[0][dc])) return false;
                if (se > 0 && (ac > 3 || !defined[1][ac])) return false;
            }
        }
        at = end;
        if (marker == 0xDA) { // the scan's data runs to the next marker that is not a restart
            while (at + 1 < size && !(bytes[at] == 0xFF && bytes[at + 1] != 0 &&
                                      (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7)))
                at++;
        }
    }
    return true;
}

} // namespace

bool model_texture_decode(const unsigned char *bytes, size_t size, ModelTexture *out,
                          std::string *error) {
    const bool png =
        size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
        *error = "not a PNG or JPEG image";
        return false;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        *error = "too large an image file";
        return false;
    }
    if (jpeg && !jpeg_tables_sound(bytes, size)) {
        *error = "a damaged JPEG image (a Huffman table too large or missing)";
        return false;
    }
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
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
    unsigned char *rgb = stbi_load_from_memory(bytes, length, &w, &h, &channels, 3);
    if (!rgb) {
        *error = png ? "a damaged PNG image" : "a damaged JPEG image";
        return false;
    }
    std::vector<uint32_t> texels;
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
    const int k = (side + MODEL_MAX_TEXTURE_SIDE - 1) / MODEL_MAX_TEXTURE_SIDE;
    if (k <= 1) {
        out->width = w;
        out->height = h;
        out->texels.assign(texels, texels + static_cast<size_t>(w) * static_cast<size_t>(h));
        return;
    }
    out->width = (w + k - 1) / k;
    out->height = (h + k - 1) / k;
    out->texels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    for (int oy = 0; oy < out->height; oy++) {
        for (int ox = 0; ox < out->width; ox++) {
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int y = oy * k; y < oy * k + k && y < h; y++) {
                for (int x = ox * k; x < ox * k + k && x < w; x++) {
                    const uint32_t t = texels[static_cast<size_t>(y) * static_cast<size_t>(w) + x];
                    r += t >> 16 & 0xFF;
                    g += t >> 8 & 0xFF;
                    b += t & 0xFF;
                    n++;
                }
            }
            out->texels[static_cast<size_t>(oy) * static_cast<size_t>(out->width) + ox] =
                (r + n / 2) / n << 16 | (g + n / 2) / n << 8 | (b + n / 2) / n;
        }
    }
}

} // namespace orrelin
