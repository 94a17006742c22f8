#pragma once

#include <vector>

// Encodes width x height 8-bit RGB triples, rows 3 * width bytes apart, row 0 at the top, as a
// PNG file image in *out (replacing its contents). Returns false if the encoder fails.
bool png_encode_rgb(const unsigned char *rgb, int width, int height,
                    std::vector<unsigned char> *out);
