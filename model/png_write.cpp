#include "model/png.h"

#include <cstddef>
#include <new>

#include "model/file_output.h"

// The encoder is a third-party single-header library; its own code is compiled only here, with its
// warnings silenced so that the rest of the build stays warning-clean.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

struct Sink {
    std::vector<unsigned char> *out;
    bool failed;
};

// The encoder hands over the finished file image; an exception must not cross its C frames.
void append(void *context, void *data, int size) {
    Sink *sink = static_cast<Sink *>(context);
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    try {
        sink->out->insert(sink->out->end(), bytes, bytes + size);
    } catch (const std::bad_alloc &) {
        sink->failed = true;
    }
}

} // namespace

namespace orrelin {

bool png_encode_rgb(const unsigned char *rgb, int width, int height,
                    std::vector<unsigned char> *out) {
    out->clear();
    Sink sink = {out, false};
    int ok = stbi_write_png_to_func(append, &sink, width, height, 3, rgb, 3 * width);
    return ok != 0 && !sink.failed;
}

bool png_encode_rgba(const unsigned char *rgba, int width, int height,
                     std::vector<unsigned char> *out) {
    out->clear();
    Sink sink = {out, false};
    int ok = stbi_write_png_to_func(append, &sink, width, height, 4, rgba, 4 * width);
    return ok != 0 && !sink.failed;
}

bool png_write_file(const char *path, const unsigned char *rgb, int width, int height,
                    std::string *error) {
    std::vector<unsigned char> png;
    if (!png_encode_rgb(rgb, width, height, &png)) {
        *error = "cannot encode the PNG image (out of memory?)";
        return false;
    }
    return file_write_whole(path, png.data(), png.size(), error);
}

bool png_write_file_rgba(const char *path, const unsigned char *rgba, int width, int height,
                         std::string *error) {
    std::vector<unsigned char> png;
    if (!png_encode_rgba(rgba, width, height, &png)) {
        *error = "cannot encode the PNG image (out of memory?)";
        return false;
    }
    return file_write_whole(path, png.data(), png.size(), error);
}

} // namespace orrelin
