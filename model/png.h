#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orrelin {

// PNG files of frames: 8-bit RGB triples (RGBA quadruples for a transparent frame), rows packed,
// row 0 at the top. Encoded with stb's PNG writer, decoded by the model library's own image
// decoder (model_image.h) with its file checks.

// Encodes width x height RGB triples as a PNG file image in *out (replacing its contents).
// Returns false if the encoder fails.
bool png_encode_rgb(const unsigned char *rgb, int width, int height,
                    std::vector<unsigned char> *out);

// Encodes width x height RGBA quadruples (straight alpha) as a PNG file image in *out, as
// png_encode_rgb does.
bool png_encode_rgba(const unsigned char *rgba, int width, int height,
                     std::vector<unsigned char> *out);

// The size a PNG file image's header gives, read without decoding it; the file's chunks are
// checked to lie within it first. False, with the reason in *error, for bytes that are not a
// PNG or a damaged one.
bool png_size(const std::vector<unsigned char> &png, int *width, int *height, std::string *error);

// Decodes a PNG file image to RGB triples (16-bit channels keep their high byte, grey is
// repeated, alpha is dropped). False, with the reason in *error, for bytes that are not a PNG,
// a PNG that does not decode, or one wider or taller than 8192.
bool png_decode_to_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                       int *width, int *height, std::string *error);

// The same decode to RGBA quadruples, alpha kept (the file's alpha channel, a palette's tRNS or
// a tRNS colour key; 255 where it has none), with the same checks.
bool png_decode_to_rgba(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgba,
                        int *width, int *height, std::string *error);

// Whether a PNG file image has alpha: a colour type with an alpha channel (grey or RGB) or a
// tRNS chunk. Only the header and the chunks before the image data are read; false for bytes
// that are not a PNG or where those run past the end.
bool png_has_alpha(const std::vector<unsigned char> &png);

// Encodes the triples and writes them to path whole (file_write_whole: complete or untouched).
// False, with one line in *error, when the encoder or the write fails.
bool png_write_file(const char *path, const unsigned char *rgb, int width, int height,
                    std::string *error);

// The same for RGBA quadruples, written as an RGBA PNG (png_encode_rgba).
bool png_write_file_rgba(const char *path, const unsigned char *rgba, int width, int height,
                         std::string *error);

// The most bytes a PNG file is read of: more than the largest frame's PNG could need.
constexpr size_t PNG_MAX_FILE_BYTES = size_t{1} << 30;

// The whole PNG file at path, not yet decoded, in *png; false, with one line starting with path
// in *error, when it cannot be read (missing, not a file, larger than PNG_MAX_FILE_BYTES).
bool png_read_bytes(const char *path, std::vector<unsigned char> *png, std::string *error);

// What png_read_file returns.
enum : int {
    PNG_READ_OK = 0,
    PNG_READ_NO_FILE = 1,   // the file cannot be read, as png_read_bytes says
    PNG_READ_BAD_IMAGE = 2, // it is read but is no PNG, or one that does not decode
};

// Reads and decodes the PNG file at path; on failure *error holds one line starting with path.
int png_read_file(const char *path, std::vector<unsigned char> *rgb, int *width, int *height,
                  std::string *error);

// As png_read_file, but a file with alpha (png_has_alpha) is decoded to RGBA quadruples, with
// *channels 4, and any other to RGB triples, with *channels 3.
int png_read_file_keeping_alpha(const char *path, std::vector<unsigned char> *pixels, int *channels,
                                int *width, int *height, std::string *error);

} // namespace orrelin
