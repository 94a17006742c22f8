#pragma once

// 7. Pixels: a pixel's texel under the device's sampler, from the rules of pixel.h.

#include <cstdint>

#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/stages/pixel.h"
#include "raster/trapezoid.h"

namespace orrelin {

// Whether the device samples as by default: both axes clamped, both filters nearest, texels not
// modulated. Only then do the batched fills take the plain texture kernels; every other sampler
// goes through the sampled kernels, which follow texel_sample_at pixel for pixel.
inline bool texel_sampler_plain(const Device *device) {
    return device->wrap_u == WRAP_CLAMP && device->wrap_v == WRAP_CLAMP &&
           device->magnify == FILTER_NEAREST && device->minify == FILTER_NEAREST &&
           !(device->mode & MODE_MODULATE);
}

// Whether a textured pixel needs its footprint: where the two filters differ (a mipmapped
// minification filter always differs). Only then are a triangle's rates down found.
inline bool texel_sampler_footprint(const Device *device) {
    return device->minify != device->magnify;
}

// The default sampler's texel: the nearest one, clamped to the edges.
inline uint32_t texel_sample_plain(const Device *device, float u, float v) {
    // The last column and row both scale the coordinate and bound the index.
    const int32_t x = pixel_texel_index(u * device->tex_max_u + 0.5f, device->tex_max_u);
    const int32_t y = pixel_texel_index(v * device->tex_max_v + 0.5f, device->tex_max_v);
    return device->texel_rows[y][x];
}

// The texel colour at (u, v) under the device's wraps and filter (FILTER_NEAREST or
// FILTER_BILINEAR) on the base level.
uint32_t texel_sample(const Device *device, float u, float v, int filter);

// The texel colour of a span's pixel p (premultiplied attributes, inv = 1 / p->rhw), with step the
// span's step across and down its triangle's rates a row down: at u = p->uv.u * inv and
// v = p->uv.v * inv, by the magnification filter unless the footprint finds the pixel minified
// (only asked where texel_sampler_footprint), then by the minification filter, a mipmapped one at
// the footprint's level of detail.
uint32_t texel_sample_pixel(const Device *device, const Vertex *p, const Vertex *step,
                            const TexelRates *down, float inv);

// The same from the pixel's premultiplied pu, pv and the span's step across as a record: the one
// statement of the rule, which texel_sample_pixel and the batched fills call.
uint32_t texel_sample_at(const Device *device, float pu, float pv, float inv,
                         const TexelRates *across, const TexelRates *down);

// The colour a textured pixel takes under a sampler that is not the default: its texel, times
// the vertex colour (r, g, b premultiplied) under MODE_MODULATE.
inline uint32_t texel_shade(const Device *device, float pu, float pv, float inv,
                            const TexelRates *across, const TexelRates *down, float r, float g,
                            float b) {
    const uint32_t texel = texel_sample_at(device, pu, pv, inv, across, down);
    if (!(device->mode & MODE_MODULATE)) return texel;
    return pixel_modulate_as(texel, pixel_color(r, g, b, inv), (device->mode & MODE_LINEAR) != 0);
}

} // namespace orrelin
