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
//   transparent: a sample is empty where its depth is 0 and its word is samples->background,
//   the word its clear wrote (MODEL_CLEAR_NONE or MODEL_CLEAR_COVER, model/model_view.h). Any
//   other has a
//   cover a: 255 where its depth is not 0 (a fill) or its top byte is 0 (a line), else its top
//   byte (what blending left over the clear, its colour bytes already times a / 255). With A the
//   sum of the covers and s a channel's sum of 255 * byte, each channel is min(255,
//   (s + A / 2) / A), the colour straight, and the top byte, the alpha, (A + n * n / 2) / (n * n);
//   a pixel with none drawn is 0. Opaque samples alone give the mean of the drawn ones' colours.
// With n 1, opaque, the pixels are copied as they are. samples may be out when n is 1. The rows
// are shared among samples' drawing threads (device_set_threads), the bits the same on any.
void frame_resolve(const Device *samples, int n, bool transparent, Device *out);

} // namespace orrelin
