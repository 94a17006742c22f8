// Reference pictures: PNG files, read by the model library's image decoder with its file checks.
#include "model/png.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/model.h"
#include "model/model_image.h"

namespace orrelin {

// The signature is tested first because the image decoder behind this also takes JPEG, which has
// to be refused here. The message names no path; the functions that take one add it.
bool png_size(const std::vector<unsigned char> &png, int *width, int *height, std::string *error) {
    if (!model_image_is_png(png.data(), png.size())) {
        *error = "not a PNG image";
        return false;
    }
    return model_image_size(png.data(), png.size(), width, height, error);
}

bool png_decode_to_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                       int *width, int *height, std::string *error) {
    if (!model_image_is_png(png.data(), png.size())) {
        *error = "not a PNG image";
        return false;
    }
    return model_image_decode_rgb(png.data(), png.size(), rgb, width, height, error);
}

bool png_decode_to_rgba(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgba,
                        int *width, int *height, std::string *error) {
    if (!model_image_is_png(png.data(), png.size())) {
        *error = "not a PNG image";
        return false;
    }
    return model_image_decode_rgba(png.data(), png.size(), rgba, width, height, error);
}

// Walks the chunk list without decoding or checking checksums, and stops at the first chunk that
// settles the answer.
bool png_has_alpha(const std::vector<unsigned char> &png) {
    const unsigned char *p = png.data();
    const size_t size = png.size();
    if (!model_image_is_png(p, size)) return false;
    // Chunks from the signature on: IHDR first, whose colour type (the tenth byte of its data)
    // has 4 set with an alpha channel; a tRNS chunk, if any, comes before the image data.
    for (size_t at = 8; at + 8 <= size;) {
        // Lengths are stored with the high byte first. The loop's condition guarantees the eight
        // bytes of length and type.
        const uint32_t length = uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 |
                                uint32_t{p[at + 2]} << 8 | uint32_t{p[at + 3]};
        // Compared by subtraction, which cannot wrap since at + 8 <= size, rather than by adding
        // an untested length to at.
        if (length > size - at - 8) return false;
        const unsigned char *type = p + at + 4;
        // The data starts 4 bytes after the type, so its tenth byte is type[4 + 9]; length >= 13
        // keeps that read inside the chunk. Colour types 4 and 6 have the bit, 0, 2 and 3 do not.
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13 && (type[4 + 9] & 4)) return true;
        if (std::memcmp(type, "tRNS", 4) == 0) return true;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        // The four checksum bytes after the data must fit as well, or at would step past the end.
        if (size - at - 8 - length < 4) return false;
        // 12 is the length, type and checksum fields of 4 bytes each: a 13-byte IHDR at 8 leads to
        // the next chunk at 33.
        at += 12 + size_t{length};
    }
    return false;
}

bool png_read_bytes(const char *path, std::vector<unsigned char> *png, std::string *error) {
    const ModelFiles files = model_files_disk();
    std::string why;
    // The reader's reason goes into why first, so that the path can be put before it.
    if (!files.read(files.context, path, PNG_MAX_FILE_BYTES, png, &why)) {
        *error = std::string(path) + ": " + why;
        return false;
    }
    return true;
}

int png_read_file(const char *path, std::vector<unsigned char> *rgb, int *width, int *height,
                  std::string *error) {
    std::vector<unsigned char> png;
    // *error already starts with the path here, whereas a decoding failure below has to add it.
    if (!png_read_bytes(path, &png, error)) return PNG_READ_NO_FILE;
    std::string why;
    if (!png_decode_to_rgb(png, rgb, width, height, &why)) {
        *error = std::string(path) + ": " + why;
        return PNG_READ_BAD_IMAGE;
    }
    return PNG_READ_OK;
}

int png_read_file_keeping_alpha(const char *path, std::vector<unsigned char> *pixels, int *channels,
                                int *width, int *height, std::string *error) {
    std::vector<unsigned char> png;
    if (!png_read_bytes(path, &png, error)) return PNG_READ_NO_FILE;
    std::string why;
    // Decided from the chunks before decoding, since it picks the decoder and so the bytes per
    // pixel. *channels is set only on success, and callers need it to step through pixels.
    const bool alpha = png_has_alpha(png);
    if (!(alpha ? png_decode_to_rgba(png, pixels, width, height, &why)
                : png_decode_to_rgb(png, pixels, width, height, &why))) {
        *error = std::string(path) + ": " + why;
        return PNG_READ_BAD_IMAGE;
    }
    *channels = alpha ? 4 : 3;
    return PNG_READ_OK;
}

} // namespace orrelin
