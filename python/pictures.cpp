// read_png, write_png and compare: the model library's PNG files and frame comparison.
#include <climits>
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

// A picture of uint8 RGB triples (h, w, 3) or RGBA quadruples (h, w, 4); sizes gets its shape.
py::array picture_array(const py::handle &value, const char *name, size_t *sizes) {
    const long any_rgb[3] = {-1, -1, 3}, any_rgba[3] = {-1, -1, 4};
    const bool rgba = py::isinstance<py::array>(value) &&
                      py::reinterpret_borrow<py::array>(value).ndim() == 3 &&
                      py::reinterpret_borrow<py::array>(value).shape(2) == 4;
    return checked_array<uint8_t>(value, name, 3, rgba ? any_rgba : any_rgb, sizes);
}

// The pixels of a picture as RGBA quadruples: its own, or its triples with alpha 255.
std::vector<unsigned char> rgba_pixels(const py::array &picture, size_t pixels, size_t channels) {
    const uint8_t *p = static_cast<const uint8_t *>(picture.data());
    if (channels == 4) return std::vector<unsigned char>(p, p + 4 * pixels);
    std::vector<unsigned char> out(4 * pixels);
    for (size_t i = 0; i < pixels; i++) {
        std::memcpy(out.data() + 4 * i, p + 3 * i, 3);
        out[4 * i + 3] = 255;
    }
    return out;
}

// None (exact), LEVELS, or (LEVELS, PIXELS), as orrelin-frame --tolerance takes them.
orrelin::FrameTolerance parse_tolerance(const py::handle &tolerance) {
    orrelin::FrameTolerance t;
    if (tolerance.is_none()) return t;
    const std::string bad = "bad tolerance " + std::string(py::repr(tolerance)) +
                            ": expected LEVELS or (LEVELS, PIXELS), LEVELS from 0 to 255, PIXELS "
                            "from 0 to " +
                            std::to_string(max_pixels);
    const auto whole = [&](const py::handle &v, long long limit) {
        if (!py::isinstance<py::int_>(v) || py::isinstance<py::bool_>(v))
            throw py::value_error(bad);
        // Compared as Python ints first, so that no size of int overflows the cast.
        if (v < py::int_(0) || v > py::int_(limit)) throw py::value_error(bad);
        return v.cast<long long>();
    };
    if (py::isinstance<py::int_>(tolerance)) {
        t.levels = static_cast<int>(whole(tolerance, 255));
        return t;
    }
    if (!py::isinstance<py::tuple>(tolerance) || py::len(tolerance) != 2)
        throw py::value_error(bad);
    py::tuple pair = py::reinterpret_borrow<py::tuple>(tolerance);
    t.levels = static_cast<int>(whole(pair[0], 255));
    t.pixels = static_cast<size_t>(whole(pair[1], max_pixels));
    return t;
}

} // namespace

py::array_t<uint8_t> read_png(const py::handle &path) {
    const std::string file = parse_path(path);
    std::vector<unsigned char> pixels;
    int width = 0, height = 0, channels = 3, status;
    std::string error;
    {
        py::gil_scoped_release unlocked;
        status = orrelin::png_read_file_keeping_alpha(file.c_str(), &pixels, &channels, &width,
                                                      &height, &error);
    }
    if (status == orrelin::PNG_READ_NO_FILE) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
    if (status != orrelin::PNG_READ_OK) throw Error(error);
    py::array_t<uint8_t> image =
        channels == 4 ? rgba_array(width, height) : rgb_array(width, height);
    std::memcpy(image.mutable_data(), pixels.data(), pixels.size());
    return image;
}

void write_png(const py::handle &path, const py::handle &image) {
    const std::string file = parse_path(path);
    if (!names_a_png(file))
        throw py::value_error("'" + file + "' does not end in .png: the image is written as PNG");
    size_t sizes[3];
    py::array pixels = picture_array(image, "image", sizes);
    if (sizes[0] < 1 || sizes[1] < 1 || sizes[0] * sizes[1] > static_cast<size_t>(max_pixels))
        throw py::value_error("image: from 1 to " + std::to_string(max_pixels) + " pixels");
    const uint8_t *data = static_cast<const uint8_t *>(pixels.data());
    const std::vector<unsigned char> bytes(data, data + sizes[2] * sizes[0] * sizes[1]);
    const int width = static_cast<int>(sizes[1]), height = static_cast<int>(sizes[0]);
    std::string error;
    bool written;
    {
        py::gil_scoped_release unlocked;
        written =
            sizes[2] == 4
                ? orrelin::png_write_file_rgba(file.c_str(), bytes.data(), width, height, &error)
                : orrelin::png_write_file(file.c_str(), bytes.data(), width, height, &error);
    }
    if (!written) {
        PyErr_SetString(PyExc_OSError, error.c_str());
        throw py::error_already_set();
    }
}

py::object compare(const py::handle &a, const py::handle &b, const py::handle &tolerance) {
    size_t sa[3], sb[3];
    py::array first = picture_array(a, "a", sa);
    py::array second = picture_array(b, "b", sb);
    if (sa[0] != sb[0] || sa[1] != sb[1])
        throw py::value_error("a is " + std::to_string(sa[1]) + "x" + std::to_string(sa[0]) +
                              ", b " + std::to_string(sb[1]) + "x" + std::to_string(sb[0]));
    if (sa[0] > INT_MAX || sa[1] > INT_MAX) throw py::value_error("a and b are too large");
    const orrelin::FrameTolerance within = parse_tolerance(tolerance);
    const int width = static_cast<int>(sa[1]), height = static_cast<int>(sa[0]);
    const size_t pixels = sa[0] * sa[1];
    // Either side with alpha: both compared as RGBA, a side without it opaque.
    const bool alpha = sa[2] == 4 || sb[2] == 4;
    std::vector<unsigned char> x, y;
    if (alpha) {
        x = rgba_pixels(first, pixels, sa[2]);
        y = rgba_pixels(second, pixels, sb[2]);
    } else {
        const uint8_t *p = static_cast<const uint8_t *>(first.data());
        const uint8_t *q = static_cast<const uint8_t *>(second.data());
        x.assign(p, p + 3 * pixels);
        y.assign(q, q + 3 * pixels);
    }
    std::vector<unsigned char> picture;
    orrelin::FrameDifference d;
    {
        py::gil_scoped_release unlocked;
        if (alpha) {
            d = orrelin::frame_compare_rgba_within(x.data(), y.data(), width, height, &within,
                                                   nullptr);
            orrelin::frame_diff_picture_rgba(y.data(), x.data(), width, height, &within, &picture);
        } else {
            d = orrelin::frame_compare_rgb_within(x.data(), y.data(), width, height, &within,
                                                  nullptr);
            orrelin::frame_diff_picture(y.data(), x.data(), width, height, &within, &picture);
        }
    }
    // The right third of the picture: black where they agree, grey within the levels, white
    // beyond them.
    py::array_t<uint8_t> diff = rgb_array(width, height);
    const size_t row = 3 * static_cast<size_t>(width);
    for (size_t r = 0; r < sa[0]; r++)
        std::memcpy(diff.mutable_data() + row * r, picture.data() + 3 * row * r + 2 * row, row);
    py::object box = py::none();
    if (d.pixels) box = py::make_tuple(d.left, d.top, d.right, d.bottom);
    const bool passes = orrelin::frame_difference_passes(&d, &within);
    return py::module_::import("orrelin").attr("Comparison")(d.pixels, box, diff, passes);
}

} // namespace orrelin_python
