// triangle_to_trapezoids and device_fill_trapezoid on arbitrary screen-space vertices and on
// arbitrary trapezoids, on a small device over guarded caller memory. Input layout
// (little-endian, zeros past the end):
//   u8 width - 1 (mod 64), u8 height - 1 (mod 16),
//   then up to 4 records of: u8 kind and mode (bit 7 set: a raw trapezoid; bit 3 set: the
//     portable fill path instead of the default one; bits 0-2: mode),
//     a triangle: three vertices of ten floats, split and filled;
//     a raw trapezoid: top, bottom, then left from, left to, right from, right to (ten floats
//     each), filled as it stands.
//
// A span that starts far left of the device steps its attributes across every hidden column
// until the running sum stops changing, which can take some 2^25 steps per row (about 2 s with
// the sanitizers). So finite x coordinates are folded into -2^16..2^16 (triangles: the sides
// are then bounded by their corners) and, for raw trapezoids, into -2^10..2^10 with finite y
// folded into -128..128 on a grid of 1/4 (bounding how far a side can be extrapolated).
// NaN and infinities pass unchanged, and so does everything else.
//
// Every fill also runs on a second device, over guarded memory too, on the reference fill path;
// both devices must end with the same bits in every pixel and depth value, and the trapezoids with
// the same bits in their sides.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_common.h"
#include "raster/triangle.h"

namespace {

float fold(float f, float limit, float grid) {
    if (!std::isfinite(f)) return f;
    f = std::fmod(f, limit);
    return grid > 0.0f ? std::nearbyint(f / grid) * grid : f;
}

void fold_vertex(Vertex *v, float x_limit, float y_limit, float y_grid) {
    v->pos.x = fold(v->pos.x, x_limit, 0.0f);
    if (y_limit > 0.0f) v->pos.y = fold(v->pos.y, y_limit, y_grid);
}

// Fills trap on device and a copy of it on twin, then compares the two.
void fill_both(Device *device, Device *twin, Trapezoid *trap) {
    Trapezoid copy = *trap;
    device_fill_trapezoid(device, trap);
    device_fill_trapezoid(twin, &copy);
    FUZZ_EXPECT(std::memcmp(trap, &copy, sizeof copy) == 0);
    const size_t row_bytes = static_cast<size_t>(device->width) * 4;
    for (int y = 0; y < device->height; y++) {
        FUZZ_EXPECT(std::memcmp(device->frame_rows[y], twin->frame_rows[y], row_bytes) == 0);
        FUZZ_EXPECT(std::memcmp(device->depth_rows[y], twin->depth_rows[y], row_bytes) == 0);
    }
}

bool finite(const Vertex *v) {
    return std::isfinite(v->pos.x) && std::isfinite(v->pos.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Reader in{data, size};
    const int width = 1 + in.u8() % 64;
    const int height = 1 + in.u8() % 16;

    test_support::GuardedFrame frame(width, height, {.blank = 0});
    test_support::GuardedFrame reference(width, height, {.fill = FILL_REFERENCE, .blank = 0});
    fuzz::GuardedTexture texture;
    texture.init(3, 5, 4 * 3 + 8);

    Device &device = frame.device, &twin = reference.device;
    const int fast = device.fill;
    for (Device *d : {&device, &twin}) {
        device_set_texture(d, texture.bits(), texture.pitch, texture.width, texture.height);
        device_clear(d, 1);
    }

    for (int i = 0; i < 4 && !in.empty(); i++) {
        const int kind = in.u8();
        device.mode = twin.mode = kind & 7;
        device.fill = kind & 0x08 ? FILL_PORTABLE : fast;
        if (kind & 0x80) {
            Trapezoid trap = {};
            trap.top = in.f32();
            trap.bottom = in.f32();
            Vertex *ends[4] = {&trap.left.from, &trap.left.to, &trap.right.from, &trap.right.to};
            for (Vertex *end : ends) {
                in.vertex(end);
                fold_vertex(end, 1024.0f, 128.0f, 0.25f);
            }
            fill_both(&device, &twin, &trap);
        } else {
            Vertex v[3];
            for (Vertex &vertex : v) {
                in.vertex(&vertex);
                fold_vertex(&vertex, 65536.0f, 0.0f, 0.0f);
            }
            Trapezoid traps[2] = {};
            const int n = triangle_to_trapezoids(traps, &v[0], &v[1], &v[2]);
            FUZZ_EXPECT(n >= 0 && n <= 2);
            if (finite(&v[0]) && finite(&v[1]) && finite(&v[2])) {
                for (int k = 0; k < n; k++) FUZZ_EXPECT(traps[k].top < traps[k].bottom);
            }
            for (int k = 0; k < n; k++) fill_both(&device, &twin, &traps[k]);
        }
        fuzz::check_frame(frame);
        fuzz::check_frame(reference);
        fuzz::check_default_texture(&device);
    }
    texture.check();
    return 0;
}
