/*
 * Compares two captures word by word, giving the result either as a line of counts or as up to
 * three PNG files. The counts cover pixels, depth values and guard words, while the difference
 * picture shows pixels and depth only, so a changed guard word alone leaves it black. A folder
 * that cannot be created, or a picture that cannot be encoded or written, is reported in the
 * returned text.
 */
#include "tests/golden/failure_pictures.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
#include <vector>

#include "model/file_output.h"
#include "model/png.h"

using namespace orrelin;

namespace {

size_t count_differences(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    // Entries that only the longer vector has count as differing: sizes 5 and 3 start n at 2.
    // Taking the smaller size from the larger keeps the unsigned subtraction from wrapping.
    size_t n = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); i++) n += a[i] != b[i];
    return n;
}

// An index past the end of both depth vectors agrees; past the end of just one, it differs.
bool depth_differs(const GoldenCapture *a, const GoldenCapture *b, size_t i) {
    bool a_has = i < a->depth.size(), b_has = i < b->depth.size();
    return a_has != b_has || (a_has && a->depth[i] != b->depth[i]);
}

// "1 pixel", "3 pixels".
std::string count(size_t n, const char *thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// Black where the bits agree, white where the pixel differs, red where only the depth does.
std::vector<unsigned char> difference_rgb(const GoldenCapture *a, const GoldenCapture *b) {
    std::vector<unsigned char> rgb(a->pixels.size() * 3, 0);
    for (size_t i = 0; i < a->pixels.size() && i < b->pixels.size(); i++) {
        if (a->pixels[i] != b->pixels[i]) {
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = 255;
        } else if (depth_differs(a, b, i)) {
            // Only the first of the three bytes, red, is set; the other two keep their zero.
            rgb[3 * i] = 255;
        }
    }
    return rgb;
}

// One line: "<what>: <path>", or why the picture is not there.
std::string write_png(const std::string &path, const char *what, const unsigned char *rgb,
                      int width, int height) {
    std::vector<unsigned char> png;
    std::string error;
    // A failure becomes this picture's line, so the caller still goes on to the next picture.
    if (!png_encode_rgb(rgb, width, height, &png)) return std::string(what) + ": not encoded\n";
    if (!file_write_whole(path.c_str(), png.data(), png.size(), &error))
        return std::string(what) + ": not written: " + error + "\n";
    return std::string(what) + ": " + path + "\n";
}

} // namespace

std::string golden_capture_difference(const GoldenCapture *frame, const GoldenCapture *expected) {
    size_t pixels = count_differences(frame->pixels, expected->pixels);
    size_t depth = count_differences(frame->depth, expected->depth);
    size_t guard = count_differences(frame->guard, expected->guard);
    if (!pixels && !depth && !guard) return "";
    return count(pixels, "pixel") + ", " + count(depth, "depth value") + " and " +
           count(guard, "guard word") + " differ";
}

std::string golden_write_failure_pictures(const char *folder, const std::string &base,
                                          const GoldenCapture *frame,
                                          const GoldenCapture *expected) {
    if (frame->width <= 0 || frame->height <= 0) return "no pictures: the device has no pixels\n";
    std::error_code error;
    // With the error argument a failure is reported, not thrown, and a folder that already exists
    // is no error.
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::string("no pictures: cannot create ") + folder + ": " + error.message() + "\n";
    const std::string stem = (std::filesystem::path(folder) / base).string();
    std::string lines =
        write_png(stem + "-frame.png", "frame", frame->rgb.data(), frame->width, frame->height);
    // A null expected leaves the frame as the only picture.
    if (!expected) return lines;
    lines += write_png(stem + "-expected.png", "expected", expected->rgb.data(), expected->width,
                       expected->height);
    std::vector<unsigned char> diff = difference_rgb(frame, expected);
    lines += write_png(stem + "-diff.png", "diff (white: the pixel differs, red: only its depth)",
                       diff.data(), frame->width, frame->height);
    return lines;
}
