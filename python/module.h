#pragma once

// The calls of the Python module orrelin, each a thin layer over the libraries: arguments
// checked (arrays.h), the work done with the GIL released on a device of its own, the result
// handed back as numpy arrays.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <stdexcept>

namespace orrelin_python {

namespace py = pybind11;

// What orrelin.Error carries: a model or a PNG that cannot be used, with the one-line message
// orrelin-frame prints for it.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ViewArguments;

py::array_t<uint8_t> render_model(const py::handle &path, const py::handle &size, float yaw,
                                  float pitch, float zoom, const py::handle &mode,
                                  const py::handle &threads, const ViewArguments *view);

py::object draw(const py::handle &vertices, const py::handle &indices, const py::handle &uv,
                const py::handle &colors, const py::handle &texture, const py::handle &eye,
                const py::handle &target, const py::handle &up, const py::handle &fov,
                float near_plane, float far_plane, const py::handle &size, const py::handle &mode,
                bool depth, const py::handle &threads, const py::handle &background);

py::array_t<uint8_t> read_png(const py::handle &path);
void write_png(const py::handle &path, const py::handle &image);
py::object compare(const py::handle &a, const py::handle &b, const py::handle &tolerance);

} // namespace orrelin_python
