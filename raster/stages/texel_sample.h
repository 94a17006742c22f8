#pragma once

// 7. Pixels: a pixel's texel under the device's sampler, from the rules of pixel.h.

#include <cstdint>

#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/stages/pixel.h"

namespace orrelin {

// Whether the device samples as by default: both axes clamped, both filters nearest. Only then do
// the batched kernels draw textures; every other sampler is drawn by the reference walk, so it
// has one statement and one path (raster/stages/fill_plan.cpp).
inline bool texel_sampler_plain(const Device *device) {
    return device->wrap_u == WRAP_CLAMP && device->wrap_v == WRAP_CLAMP &&
           device->magnify == FILTER_NEAREST && device->minify == FILTER_NEAREST;
}

// The default sampler's texel: the nearest one, clamped to the edges.
inline uint32_t texel_sample_plain(const Device *device, float u, float v) {
    // The last column and row both scale the coordinate and bound the index.
    const int32_t x = pixel_texel_index(u * device->tex_max_u + 0.5f, device->tex_max_u);
    const int32_t y = pixel_texel_index(v * device->tex_max_v + 0.5f, device->tex_max_v);
    return device->texel_rows[y][x];
}

// The texel colour at (u, v) under the device's wraps and filter (FILTER_NEAREST or
// FILTER_BILINEAR).
uint32_t texel_sample(const Device *device, float u, float v, int filter);

// The texel colour of a span's pixel p (premultiplied attributes, inv = 1 / p->rhw), step being
// the span's step to the next pixel: its coordinates u = p->uv.u * inv and v = p->uv.v * inv,
// sampled by the minification filter where pixel_minified finds the pixel minified (the next
// pixel's coordinates formed as (p + step) * (1 / (p->rhw + step->rhw)), field by field), else by
// the magnification filter. The footprint is only found when the two filters differ.
uint32_t texel_sample_pixel(const Device *device, const Vertex *p, const Vertex *step, float inv);

} // namespace orrelin
