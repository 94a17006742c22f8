#pragma once

#include <string>
#include <vector>

// Decodes a PNG file image to 8-bit RGB triples; false unless it decodes and is stored as RGB.
bool png_decode_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                    int *width, int *height);

// The same for the PNG file at path; false also when it cannot be read.
bool png_decode_file(const std::string &path, std::vector<unsigned char> *rgb, int *width,
                     int *height);
