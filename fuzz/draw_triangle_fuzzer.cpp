// device_draw_triangle with arbitrary vertices, matrices, modes, samplers and a bound texture, on
// a small device over guarded caller memory, and again on a second on the reference fill path.
// Input layout (little-endian, zeros past the end):
//   u8 width - 1 (mod 64), u8 height - 1 (mod 64), u8 flags, u8 clear mode,
//   u16 texture width - 1 (mod 1024), u16 texture height - 1 (mod 1024), u8 extra pitch words,
//   u8 sampler (fuzz::use_sampler: the wraps, the magnification and minification filters),
//   u32 foreground, u32 background, 16 floats world, 16 floats view,
//   then up to 16 records of: u8 choice, three vertices of ten floats.
// flags bit 0: write the world matrix, bit 1: write the view matrix, bit 2: bind the texture.
// choice bits 0-2: the mode; bit 3: CLIP_CUT instead of CLIP_REJECT; bits 4-5: the culling
// (0 none, 1 back, 2 front, 3 a value the device must refuse, keeping the last choice); bit 6:
// MODE_MODULATE.
// The first device takes its sampler before the texture (the binding makes a mipmap chain), the
// second after (the filter makes it); both must hold the same bits after every triangle.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_common.h"
#include "raster/triangle.h"

using namespace orrelin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Reader in{data, size};
    const int width = 1 + in.u8() % 64;
    const int height = 1 + in.u8() % 64;
    const int flags = in.u8();
    const int clear_mode = in.u8();
    const int tex_w = 1 + in.u16() % 1024;
    const int tex_h = 1 + in.u16() % 1024;
    const int pitch = 4 * tex_w + 4 * (1 + in.u8() % 16);
    const int sampler = in.u8();

    test_support::GuardedFrame frame(width, height, {.blank = 0});
    test_support::GuardedFrame reference(width, height, {.fill = FILL_REFERENCE, .blank = 0});
    static fuzz::GuardedTexture texture;

    Device &device = frame.device, &twin = reference.device;
    const uint32_t foreground = in.u32() & 0xFFFFFF, background = in.u32() & 0xFFFFFF;
    Mat4 world, view;
    in.matrix(&world);
    in.matrix(&view);
    if (flags & 4) texture.init(tex_w, tex_h, pitch);
    fuzz::use_sampler(&device, sampler);
    for (Device *d : {&device, &twin}) {
        d->foreground = foreground;
        d->background = background;
        if (flags & 1) d->transform.world = world;
        if (flags & 2) d->transform.view = view;
        transform_update(&d->transform);
        if (flags & 4) FUZZ_EXPECT(device_set_texture(d, texture.bits(), pitch, tex_w, tex_h));
        device_clear(d, clear_mode);
    }
    fuzz::use_sampler(&twin, sampler);
    fuzz::check_frame(frame);
    fuzz::check_default_texture(&device);
    fuzz::expect_same_bits(&device, &twin);

    for (int i = 0; i < 16 && !in.empty(); i++) {
        const int choice = in.u8();
        Vertex v[3];
        for (Vertex &vertex : v) in.vertex(&vertex);
        const Vertex copy[3] = {v[0], v[1], v[2]};
        for (Device *d : {&device, &twin}) {
            d->mode = (choice & 7) | (choice & 64 ? MODE_MODULATE : 0);
            FUZZ_EXPECT(device_set_clipping(d, choice >> 3 & 1));
            const int culling = choice >> 4 & 3, last = d->culling;
            const bool taken = device_set_culling(d, culling);
            FUZZ_EXPECT(taken == (culling != 3) && d->culling == (taken ? culling : last));
            device_draw_triangle(d, &v[0], &v[1], &v[2]);
        }
        fuzz::check_frame(frame);
        fuzz::check_frame(reference);
        fuzz::check_default_texture(&device);
        fuzz::check_default_texture(&twin);
        fuzz::expect_same_bits(&device, &twin);
        // A NaN never passes the depth test, so none is ever stored.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) FUZZ_EXPECT(!std::isnan(device.depth_rows[y][x]));
        FUZZ_EXPECT(std::memcmp(copy, v, sizeof v) == 0); // the vertices are read only
    }
    if (flags & 4) texture.check();
    return 0;
}
