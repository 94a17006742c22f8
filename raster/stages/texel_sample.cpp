// A pixel's texel under any sampler: the wraps, the filters and the choice between them.
#include "raster/stages/texel_sample.h"

namespace orrelin {

namespace {

// The nearest texel's index on one axis: on a clamped axis the default's rule, otherwise the
// wrapped coordinate's texel.
int32_t nearest_index(float u, int wrap, float max, float size) {
    if (wrap == WRAP_CLAMP) return pixel_texel_index(u * max + 0.5f, max);
    return pixel_nearest_index(pixel_wrap_coordinate(u, wrap), size);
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

uint32_t texel_sample_pixel(const Device *device, const Vertex *p, const Vertex *step, float inv) {
    const float u = p->uv.u * inv, v = p->uv.v * inv;
    int filter = device->magnify;
    if (device->minify != device->magnify) {
        const float next_inv = 1.0f / (p->rhw + step->rhw);
        const float du = (p->uv.u + step->uv.u) * next_inv - u;
        const float dv = (p->uv.v + step->uv.v) * next_inv - v;
        if (pixel_minified(du, dv, static_cast<float>(device->tex_width),
                           static_cast<float>(device->tex_height)))
            filter = device->minify;
    }
    return texel_sample(device, u, v, filter);
}

} // namespace orrelin
