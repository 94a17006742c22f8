// The PNG reader of the tests: the tools' decoder, and the check that the file stores RGB, as
// orrelin-frame writes it.
#include "png_decode.h"

#include <fstream>
#include <iterator>
#include <string>

#include "model/png.h"

bool png_decode_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                    int *width, int *height) {
    // The colour type is the tenth byte of the IHDR chunk, which every PNG starts with: 2 is RGB.
    constexpr size_t colour_type_at = 8 + 8 + 9;
    std::string error;
    return orrelin::png_decode_to_rgb(png, rgb, width, height, &error) && png.size() > colour_type_at &&
           png[colour_type_at] == 2;
}

bool png_decode_file(const std::string &path, std::vector<unsigned char> *rgb, int *width,
                     int *height) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    return png_decode_rgb(png, rgb, width, height); // a missing file reads as no bytes
}
