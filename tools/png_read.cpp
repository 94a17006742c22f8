// The reference pictures orrelin-frame compares with: PNG files, read by the model library's
// image decoder with its file checks.
#include "tools/png_read.h"

#include "model/model_image.h"

bool png_size(const std::vector<unsigned char> &png, int *width, int *height, std::string *error) {
    if (!orrelin::model_image_is_png(png.data(), png.size())) {
        *error = "not a PNG image";
        return false;
    }
    return orrelin::model_image_size(png.data(), png.size(), width, height, error);
}

bool png_decode_to_rgb(const std::vector<unsigned char> &png, std::vector<unsigned char> *rgb,
                       int *width, int *height, std::string *error) {
    if (!orrelin::model_image_is_png(png.data(), png.size())) {
        *error = "not a PNG image";
        return false;
    }
    return orrelin::model_image_decode_rgb(png.data(), png.size(), rgb, width, height, error);
}
