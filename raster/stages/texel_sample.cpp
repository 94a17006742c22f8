// A pixel's texel under any sampler: the wraps, the filters, the mipmap levels and the choice
// between them.
#include "raster/stages/texel_sample.h"

namespace orrelin {

namespace {

// The nearest texel's index on one axis: on a clamped axis the default's rule, otherwise the
// wrapped coordinate's texel.
int32_t nearest_index(float u, int wrap, float max, float size) {
    if (wrap == WRAP_CLAMP) return pixel_texel_index(u * max + 0.5f, max);
    return pixel_nearest_index(pixel_wrap_coordinate(u, wrap), size);
}

// Texel (x, y) of level k, the base read through its row table.
uint32_t level_texel(const Device *device, int k, int32_t x, int32_t y) {
    if (k == 0) return device->texel_rows[y][x];
    const TexelLevel *level = &device->tex_levels[k];
    return level->texels[static_cast<ptrdiff_t>(y) * level->pitch + x];
}

// Level k sampled at the wrapped coordinates cu, cv (0..1): its nearest texel under the wrapped
// rule on every axis, clamped ones too, or the bilinear blend of four.
uint32_t level_sample(const Device *device, int k, float cu, float cv, bool bilinear) {
    const int w = device->tex_levels[k].width, h = device->tex_levels[k].height;
    const float width = static_cast<float>(w), height = static_cast<float>(h);
    if (!bilinear)
        return level_texel(device, k, pixel_nearest_index(cu, width),
                           pixel_nearest_index(cv, height));
    const PixelTaps x = pixel_bilinear_taps(cu, width, w, device->wrap_u);
    const PixelTaps y = pixel_bilinear_taps(cv, height, h, device->wrap_v);
    return pixel_blend(level_texel(device, k, x.first, y.first),
                       level_texel(device, k, x.second, y.first),
                       level_texel(device, k, x.first, y.second),
                       level_texel(device, k, x.second, y.second), x.weight, y.weight);
}

// A minified pixel under a mipmapped filter at lod (256ths): the nearest level, or the two around
// lod mixed by its fraction (the last level alone from there on).
uint32_t sample_mipmapped(const Device *device, float u, float v, int32_t lod) {
    const int filter = device->minify;
    const bool bilinear =
        filter == FILTER_BILINEAR_MIPMAP_NEAREST || filter == FILTER_BILINEAR_MIPMAP_LINEAR;
    const float cu = pixel_wrap_coordinate(u, device->wrap_u);
    const float cv = pixel_wrap_coordinate(v, device->wrap_v);
    const int32_t last = device->tex_level_count - 1;
    if (filter == FILTER_NEAREST_MIPMAP_NEAREST || filter == FILTER_BILINEAR_MIPMAP_NEAREST)
        return level_sample(device, pixel_level_nearest(lod, last), cu, cv, bilinear);
    const int32_t k = lod >> 8;
    if (k >= last) return level_sample(device, last, cu, cv, bilinear);
    const uint32_t upper = level_sample(device, k, cu, cv, bilinear);
    const uint32_t weight = static_cast<uint32_t>(lod & 255);
    if (weight == 0) return upper;
    return pixel_mix(upper, level_sample(device, k + 1, cu, cv, bilinear), weight);
}

} // namespace

uint32_t texel_sample(const Device *device, float u, float v, int filter) {
    const float width = static_cast<float>(device->tex_width);
    const float height = static_cast<float>(device->tex_height);
    uint32_t *const *rows = device->texel_rows;
    if (filter != FILTER_BILINEAR) {
        const int32_t x = nearest_index(u, device->wrap_u, device->tex_max_u, width);
        const int32_t y = nearest_index(v, device->wrap_v, device->tex_max_v, height);
        return rows[y][x];
    }
    const PixelTaps x = pixel_bilinear_taps(pixel_wrap_coordinate(u, device->wrap_u), width,
                                            device->tex_width, device->wrap_u);
    const PixelTaps y = pixel_bilinear_taps(pixel_wrap_coordinate(v, device->wrap_v), height,
                                            device->tex_height, device->wrap_v);
    return pixel_blend(rows[y.first][x.first], rows[y.first][x.second], rows[y.second][x.first],
                       rows[y.second][x.second], x.weight, y.weight);
}

uint32_t texel_sample_pixel(const Device *device, const Vertex *p, const Vertex *step,
                            const TexelRates *down, float inv) {
    const TexelRates across = {step->uv.u, step->uv.v, step->rhw};
    return texel_sample_at(device, p->uv.u, p->uv.v, inv, &across, down);
}

uint32_t texel_sample_at(const Device *device, float pu, float pv, float inv,
                         const TexelRates *across, const TexelRates *down) {
    const float u = pu * inv, v = pv * inv;
    if (!texel_sampler_footprint(device)) return texel_sample(device, u, v, device->magnify);
    const float footprint = pixel_footprint(
        u, v, inv, across->u, across->v, across->rhw, down->u, down->v, down->rhw,
        static_cast<float>(device->tex_width), static_cast<float>(device->tex_height));
    if (!(footprint > 1.0f)) return texel_sample(device, u, v, device->magnify);
    if (device->minify <= FILTER_BILINEAR) return texel_sample(device, u, v, device->minify);
    return sample_mipmapped(device, u, v, pixel_lod(footprint));
}

} // namespace orrelin
