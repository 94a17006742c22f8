// read_png, write_png and compare: the model library's PNG files and frame comparison.
#include <cstring>
#include <string>
#include <vector>

#include "model/frame_compare.h"
#include "model/png.h"
#include "python/arrays.h"
#include "python/module.h"

namespace orrelin_python {

namespace {

// The file is written as PNG whatever it is called, so a name that promises another format is
// refused rather than filled with PNG bytes (as orrelin-frame --out refuses it).
bool names_a_png(const std::string &path) {
    if (path.size() < 4) return false;
    std::string suffix = path.substr(path.size() - 4);
    for (char &c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return suffix == ".png";
}

const long any_rgb[3] = {-1, -1, 3};

} // namespace

py::array_t<uint8_t> read_png(const py::handle &path) {
    const std::string file = parse_path(path);
    std::vector<unsigned char> rgb;
    int width = 0, height = 0, status;
    std::string error;
    {
        py::gil_scoped_release unlocked;
        status = orrelin::png_read_file(file.c_str(), &rgb, &width, &height, &error);
    }
    if (status == orrelin::PNG_READ_NO_FILE) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
    if (status != orrelin::PNG_READ_OK) throw Error(error);
    py::array_t<uint8_t> image = rgb_array(width, height);
    std::memcpy(image.mutable_data(), rgb.data(), rgb.size());
    return image;
}

void write_png(const py::handle &path, const py::handle &image) {
    const std::string file = parse_path(path);
    if (!names_a_png(file))
        throw py::value_error("'" + file + "' does not end in .png: the image is written as PNG");
    size_t sizes[3];
    py::array pixels = checked_array<uint8_t>(image, "image", 3, any_rgb, sizes);
    if (sizes[0] < 1 || sizes[1] < 1 || sizes[0] * sizes[1] > static_cast<size_t>(max_pixels))
        throw py::value_error("image: from 1 to " + std::to_string(max_pixels) + " pixels");
    const std::vector<unsigned char> rgb(static_cast<const uint8_t *>(pixels.data()),
                                         static_cast<const uint8_t *>(pixels.data()) +
                                             3 * sizes[0] * sizes[1]);
    std::string error;
    bool written;
    {
        py::gil_scoped_release unlocked;
        written = orrelin::png_write_file(file.c_str(), rgb.data(), static_cast<int>(sizes[1]),
                                          static_cast<int>(sizes[0]), &error);
    }
    if (!written) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

py::tuple compare(const py::handle &a, const py::handle &b) {
    size_t sa[3], sb[3];
    py::array first = checked_array<uint8_t>(a, "a", 3, any_rgb, sa);
    py::array second = checked_array<uint8_t>(b, "b", 3, any_rgb, sb);
    if (sa[0] != sb[0] || sa[1] != sb[1])
        throw py::value_error("a is " + std::to_string(sa[1]) + "x" + std::to_string(sa[0]) +
                              ", b " + std::to_string(sb[1]) + "x" + std::to_string(sb[0]));
    if (sa[0] > INT_MAX || sa[1] > INT_MAX) throw py::value_error("a and b are too large");
    const int width = static_cast<int>(sa[1]), height = static_cast<int>(sa[0]);
    const std::vector<unsigned char> x(static_cast<const uint8_t *>(first.data()),
                                       static_cast<const uint8_t *>(first.data()) + 3 * sa[0] * sa[1]);
    const std::vector<unsigned char> y(static_cast<const uint8_t *>(second.data()),
                                       static_cast<const uint8_t *>(second.data()) + 3 * sa[0] * sa[1]);
    std::vector<unsigned char> diff;
    orrelin::FrameDifference d;
    {
        py::gil_scoped_release unlocked;
        d = orrelin::frame_compare_rgb(x.data(), y.data(), width, height, &diff);
    }
    py::array_t<uint8_t> picture = rgb_array(width, height);
    if (!diff.empty()) std::memcpy(picture.mutable_data(), diff.data(), diff.size());
    py::object box = py::none();
    if (d.pixels) box = py::make_tuple(d.left, d.top, d.right, d.bottom);
    return py::make_tuple(d.pixels, box, picture);
}

} // namespace orrelin_python
