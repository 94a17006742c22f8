// Reference pictures: PNG files, read by the model library's image decoder with its file checks.
#include "model/png.h"

#include <cstddef>

#include "model/model.h"
#include "model/model_image.h"

namespace orrelin {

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

bool png_read_bytes(const char *path, std::vector<unsigned char> *png, std::string *error) {
    const ModelFiles files = model_files_disk();
    std::string why;
    if (!files.read(files.context, path, PNG_MAX_FILE_BYTES, png, &why)) {
        *error = std::string(path) + ": " + why;
        return false;
    }
    return true;
}

int png_read_file(const char *path, std::vector<unsigned char> *rgb, int *width, int *height,
                  std::string *error) {
    std::vector<unsigned char> png;
    if (!png_read_bytes(path, &png, error)) return PNG_READ_NO_FILE;
    std::string why;
    if (!png_decode_to_rgb(png, rgb, width, height, &why)) {
        *error = std::string(path) + ": " + why;
        return PNG_READ_BAD_IMAGE;
    }
    return PNG_READ_OK;
}

} // namespace orrelin
