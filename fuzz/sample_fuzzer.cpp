// device_sample with arbitrary u and v on textures of arbitrary size. Input layout
// (little-endian, zeros past the end):
//   u16 texture width, u16 texture height (each mod 1040, minus 15: -15..1024; a size below 1 is
//   refused and the previous binding stays), u8 extra pitch words, u8 sampler (bits 0-1 the wrap
//   across, 2-3 the wrap down, each mod 4 where 3 is a value the setter must refuse; bit 4 a
//   bilinear magnification filter), then up to 64 pairs of floats u, v.
// Under the nearest filter every sample must be a texel of the bound texture; on a clamped axis
// u <= 0 selects column 0 and u >= 1 the last column, and likewise for v and the rows. Under the
// bilinear filter every read stays inside the texture (its guards).

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_common.h"

using namespace orrelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Reader in{data, size};
    const int w = in.u16() % 1040 - 15;
    const int h = in.u16() % 1040 - 15;
    const int extra = 1 + in.u8() % 16;
    const int sampler = in.u8();
    const int wrap_u = sampler & 3, wrap_v = (sampler >> 2) & 3;
    const int filter = (sampler >> 4) & 1 ? FILTER_BILINEAR : FILTER_NEAREST;

    // A refused size leaves a 2 x 2 texture bound, itself guarded.
    fuzz::GuardedTexture small;
    small.init(2, 2, 4 * 2 + 4 * extra);
    static fuzz::GuardedTexture texture;
    const bool accepted = w >= 1 && h >= 1;
    if (accepted) texture.init(w, h, 4 * w + 4 * extra);

    Device device;
    device_init(&device, 1, 1, nullptr);
    device_set_texture(&device, small.bits(), small.pitch, 2, 2);
    device_set_texture(&device, accepted ? texture.bits() : nullptr,
                       4 * (w > 0 ? w : 0) + 4 * extra, w, h);
    const fuzz::GuardedTexture &bound = accepted ? texture : small;
    FUZZ_EXPECT(device.tex_width == bound.width && device.tex_height == bound.height);
    const bool known = wrap_u != 3 && wrap_v != 3;
    FUZZ_EXPECT(device_set_wrap(&device, wrap_u, wrap_v) == known);
    FUZZ_EXPECT(device_set_filter(&device, filter, FILTER_NEAREST));
    const bool clamp_u = !known || wrap_u == WRAP_CLAMP, clamp_v = !known || wrap_v == WRAP_CLAMP;

    for (int i = 0; i < 64 && !in.empty(); i++) {
        const float u = in.f32(), v = in.f32();
        const uint32_t texel = device_sample(&device, u, v);
        if (filter == FILTER_BILINEAR) continue;
        FUZZ_EXPECT(fuzz::is_texel(texel, bound.width, bound.height));
        if (clamp_u && u <= 0.0f) FUZZ_EXPECT(fuzz::texel_x(texel) == 0);
        if (clamp_u && u >= 1.0f) FUZZ_EXPECT(fuzz::texel_x(texel) == bound.width - 1);
        if (clamp_v && v <= 0.0f) FUZZ_EXPECT(fuzz::texel_y(texel) == 0);
        if (clamp_v && v >= 1.0f) FUZZ_EXPECT(fuzz::texel_y(texel) == bound.height - 1);
    }

    bound.check();

    device_release(&device);
    return 0;
}
