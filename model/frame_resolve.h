#pragma once

// Antialiasing and transparency: a frame drawn n times larger on each side, averaged down.

#include <cstdint>

#include "../raster/device.h"

namespace orrelin {

// The most samples a pixel takes on each side.
constexpr int FRAME_MAX_SAMPLES = 4;

// Writes each pixel of out (out->width x out->height) from the n x n block of samples' pixels
// under it: samples->width is n * out->width, samples->height n * out->height, n from 1 to
// FRAME_MAX_SAMPLES. In integer arithmetic, the same on every build:
//   opaque: each channel (sum + n * n / 2) / (n * n), the top byte 0;
//   transparent: a sample counts as drawn where its depth is not 0 or its word is not
//   MODEL_CLEAR_NONE (model/model_view.h); of the d drawn, each channel (sum + d / 2) / d and
//   the top byte, the alpha, (255 * d + n * n / 2) / (n * n); a pixel with none drawn is 0.
// With n 1, opaque, the pixels are copied as they are. samples may be out when n is 1. The rows
// are shared among samples' drawing threads (device_set_threads), the bits the same on any.
void frame_resolve(const Device *samples, int n, bool transparent, Device *out);

} // namespace orrelin
