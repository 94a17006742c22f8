#pragma once

#include <string>
#include <vector>

// The size a PNG file image's header gives, read without decoding it; the file's chunks are
// checked to lie within it first. False, with the reason in *error, for bytes that are not a
// PNG or a damaged one.
bool png_size(const std::vector<unsigned char> &png, int *width, int *height, std::string *error);

// Decodes a PNG file image to 8-bit RGB triples, rows packed, row 0 at the top (16-bit channels
// keep their high byte, grey is repeated, alpha is dropped). False, with the reason in *error,
// for bytes that are not a PNG, a PNG that does not decode, or one wider or taller than 8192.
bool png_decode_to_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                       int *width, int *height, std::string *error);
