#pragma once

// The module's checks of what Python hands it: numpy arrays of the one dtype and shape a call
// takes, C-contiguous, with finite numbers; sizes, modes and thread counts; paths. Each check
// raises ValueError or TypeError with one line naming the argument.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "math/vec4.h"
#include "raster/device.h"

namespace orrelin_python {

namespace py = pybind11;

// The largest frame: 64 Mi pixels (8192 x 8192), as orrelin-frame takes.
constexpr long long max_pixels = 1ll << 26;

// A C-contiguous array of dtype T with ndim dimensions, whose sizes are those of shape where
// shape gives one (-1: any); returns its sizes in *sizes (up to three).
template <typename T>
py::array checked_array(const py::handle &value, const char *name, int ndim, const long *shape,
                        size_t *sizes);

// Every element of count floats is finite.
void require_finite(const float *values, size_t count, const char *name);

// (width, height), two whole numbers from 1 with at most max_pixels between them.
void parse_size(const py::handle &size, int *width, int *height);

// A mode name (wireframe, texture, color), a number 0 .. 15 (the sum of the MODE_ flags), or
// None for fallback.
int parse_mode(const py::handle &mode, int fallback);

// None for one thread per processor, else 1 .. DEVICE_MAX_THREADS.
int parse_threads(const py::handle &threads);

// A point or direction of three finite floats (w as given).
orrelin::Vec4 parse_point(const py::handle &value, const char *name, float w);

// A str or os.PathLike, as a path the C library opens.
std::string parse_path(const py::handle &path);

// Raises MemoryError when the memory of a width x height device cannot be had: device_init ends
// the process when it cannot allocate.
void require_frame_memory(int width, int height);

// A new uint8 (height, width, 3) array, for a frame or a picture.
py::array_t<uint8_t> rgb_array(int width, int height);

// A new uint8 (height, width, 4) array, for a transparent frame.
py::array_t<uint8_t> rgba_array(int width, int height);

// The device's 0x00RRGGBB pixels as RGB triples, row 0 first: 3 * width * height bytes.
void pack_rgb(const orrelin::Device *device, uint8_t *out);

// A transparent frame's 0xAARRGGBB pixels as RGBA quadruples, row 0 first.
void pack_rgba(const orrelin::Device *device, uint8_t *out);

} // namespace orrelin_python
