#include "python/arrays.h"

#include <cstdlib>
#include <thread>

#include "raster/device.h"
#include "scene/scene_mode.h"

namespace orrelin_python {

namespace {

std::string shape_text(int ndim, const long *shape) {
    std::string text = "(";
    for (int i = 0; i < ndim; i++) {
        if (i) text += ", ";
        text += shape[i] < 0 ? std::string("n") : std::to_string(shape[i]);
    }
    return text + (ndim == 1 ? ",)" : ")");
}

template <typename T> const char *dtype_name();
template <> const char *dtype_name<float>() {
    return "float32";
}
template <> const char *dtype_name<int32_t>() {
    return "int32";
}
template <> const char *dtype_name<uint8_t>() {
    return "uint8";
}

} // namespace

template <typename T>
py::array checked_array(const py::handle &value, const char *name, int ndim, const long *shape,
                        size_t *sizes) {
    const std::string wanted =
        std::string(dtype_name<T>()) + " array of shape " + shape_text(ndim, shape);
    if (!py::isinstance<py::array>(value))
        throw py::type_error(std::string(name) + " must be a numpy " + wanted);
    py::array array = py::reinterpret_borrow<py::array>(value);
    if (!array.dtype().is(py::dtype::of<T>()))
        throw py::type_error(std::string(name) + " must be a numpy " + wanted + ", not " +
                             std::string(py::str(array.dtype())));
    bool fits = array.ndim() == ndim;
    for (int i = 0; fits && i < ndim; i++) fits = shape[i] < 0 || array.shape(i) == shape[i];
    if (!fits) {
        std::string given = "(";
        for (py::ssize_t i = 0; i < array.ndim(); i++)
            given += (i ? ", " : "") + std::to_string(array.shape(i));
        throw py::value_error(std::string(name) + " must be a numpy " + wanted + ", not of shape " +
                              given + (array.ndim() == 1 ? ",)" : ")"));
    }
    if (!(array.flags() & py::array::c_style))
        throw py::value_error(
            std::string(name) +
            " must be C-contiguous (numpy.ascontiguousarray makes a copy that is)");
    for (int i = 0; i < ndim; i++) sizes[i] = static_cast<size_t>(array.shape(i));
    return array;
}

template py::array checked_array<float>(const py::handle &, const char *, int, const long *,
                                        size_t *);
template py::array checked_array<int32_t>(const py::handle &, const char *, int, const long *,
                                          size_t *);
template py::array checked_array<uint8_t>(const py::handle &, const char *, int, const long *,
                                          size_t *);

void require_finite(const float *values, size_t count, const char *name) {
    for (size_t i = 0; i < count; i++)
        if (values[i] - values[i] != 0.0f)
            throw py::value_error(std::string(name) + " holds a value that is not finite at " +
                                  std::to_string(i / 3) + ", " + std::to_string(i % 3));
}

void parse_size(const py::handle &size, int *width, int *height) {
    const std::string text = py::repr(size);
    const std::string bad = "bad size " + text + ": ";
    if (!py::isinstance<py::sequence>(size) || py::isinstance<py::str>(size) || py::len(size) != 2)
        throw py::value_error(bad + "expected (width, height)");
    py::sequence pair = py::reinterpret_borrow<py::sequence>(size);
    long long sides[2];
    for (int i = 0; i < 2; i++) {
        py::object side = pair[static_cast<size_t>(i)];
        if (!py::isinstance<py::int_>(side) || py::isinstance<py::bool_>(side))
            throw py::value_error(bad + "expected whole numbers");
        sides[i] = side.cast<long long>();
        if (sides[i] < 1) throw py::value_error(bad + "width and height must be at least 1");
        if (sides[i] > max_pixels)
            throw py::value_error(bad + "too large, at most " + std::to_string(max_pixels) +
                                  " pixels");
    }
    if (sides[0] * sides[1] > max_pixels)
        throw py::value_error(bad + "too large, at most " + std::to_string(max_pixels) + " pixels");
    *width = static_cast<int>(sides[0]);
    *height = static_cast<int>(sides[1]);
}

int parse_mode(const py::handle &mode, int fallback) {
    if (mode.is_none()) return fallback;
    const char expected[] = "expected wireframe, texture, color or a number from 0 to 15";
    if (py::isinstance<py::str>(mode)) {
        const std::string name = mode.cast<std::string>();
        const int named = orrelin::scene_mode_parse(name.c_str());
        if (named < 0) throw py::value_error("bad mode '" + name + "': " + expected);
        return named;
    }
    if (py::isinstance<py::int_>(mode) && !py::isinstance<py::bool_>(mode)) {
        const long long v = mode.cast<long long>();
        if (v >= 0 && v <= 15) return static_cast<int>(v);
    }
    throw py::value_error("bad mode " + std::string(py::repr(mode)) + ": " + expected);
}

int parse_threads(const py::handle &threads) {
    if (threads.is_none()) {
        const unsigned n = std::thread::hardware_concurrency();
        return n < 1 ? 1
                     : (n > orrelin::DEVICE_MAX_THREADS ? orrelin::DEVICE_MAX_THREADS
                                                        : static_cast<int>(n));
    }
    if (py::isinstance<py::int_>(threads) && !py::isinstance<py::bool_>(threads)) {
        const long long v = threads.cast<long long>();
        if (v >= 1 && v <= orrelin::DEVICE_MAX_THREADS) return static_cast<int>(v);
    }
    throw py::value_error("bad threads " + std::string(py::repr(threads)) +
                          ": expected a whole number from 1 to " +
                          std::to_string(orrelin::DEVICE_MAX_THREADS));
}

orrelin::Vec4 parse_point(const py::handle &value, const char *name, float w) {
    const std::string bad = std::string("bad ") + name + " " + std::string(py::repr(value)) +
                            ": expected three finite numbers";
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
        py::len(value) != 3)
        throw py::value_error(bad);
    py::sequence seq = py::reinterpret_borrow<py::sequence>(value);
    float xyz[3];
    for (int i = 0; i < 3; i++) {
        py::object item = seq[static_cast<size_t>(i)];
        try {
            xyz[i] = py::float_(item).cast<float>();
        } catch (const py::error_already_set &) {
            throw py::value_error(bad);
        }
        if (xyz[i] - xyz[i] != 0.0f) throw py::value_error(bad);
    }
    return {xyz[0], xyz[1], xyz[2], w};
}

std::string parse_path(const py::handle &path) {
    py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text)) throw py::type_error("a path must be a str or os.PathLike");
    return text.cast<std::string>();
}

void require_frame_memory(int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    void *probe = std::malloc(8 * pixels + 16 * static_cast<size_t>(height) + 16384);
    if (!probe) {
        PyErr_SetString(PyExc_MemoryError, ("not enough memory for a " + std::to_string(width) +
                                            "x" + std::to_string(height) + " frame")
                                               .c_str());
        throw py::error_already_set();
    }
    std::free(probe);
}

py::array_t<uint8_t> rgb_array(int width, int height) {
    return py::array_t<uint8_t>(
        {static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width), py::ssize_t{3}});
}

py::array_t<uint8_t> rgba_array(int width, int height) {
    return py::array_t<uint8_t>(
        {static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width), py::ssize_t{4}});
}

void pack_rgb(const orrelin::Device *device, uint8_t *out) {
    for (int y = 0; y < device->height; y++) {
        const uint32_t *row = device->frame_rows[y];
        for (int x = 0; x < device->width; x++) {
            const uint32_t p = row[x];
            *out++ = static_cast<uint8_t>(p >> 16);
            *out++ = static_cast<uint8_t>(p >> 8);
            *out++ = static_cast<uint8_t>(p);
        }
    }
}

void pack_rgba(const orrelin::Device *device, uint8_t *out) {
    for (int y = 0; y < device->height; y++) {
        const uint32_t *row = device->frame_rows[y];
        for (int x = 0; x < device->width; x++) {
            const uint32_t p = row[x];
            *out++ = static_cast<uint8_t>(p >> 16);
            *out++ = static_cast<uint8_t>(p >> 8);
            *out++ = static_cast<uint8_t>(p);
            *out++ = static_cast<uint8_t>(p >> 24);
        }
    }
}

} // namespace orrelin_python
