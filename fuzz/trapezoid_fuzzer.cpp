// triangle_to_trapezoids and device_fill_trapezoid on arbitrary screen-space vertices and on
// arbitrary trapezoids, on a small device over guarded caller memory. Input layout
// (little-endian, zeros past the end):
//   u8 width - 1 (mod 64),
//   u8 height: bits 0-3 height - 1 (mod 16), 48 rows more with bit 7 set (so that each thread's
//     band of rows spans several blocks of 8), and bits 4-6 the thread count of the third device
//     below: 2 + (bits 4-6 mod 7), so 2 to 8 (0, as in inputs that predate them, gives 16 rows
//     at most and 2 threads),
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
// Every fill also runs on a second device, over guarded memory too, on the reference fill path,
// and on a third on the first one's path that draws on 2 to 8 threads and splits every clear and
// fill among them however small; all three devices must end with the same bits in every pixel
// and depth value, and the trapezoids with the same bits in their sides.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_common.h"
#include "raster/fill.h"
#include "raster/triangle.h"
#include "tests/support/threads.h"

using namespace orrelin;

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

// Fills trap on each device, a copy of it on every one after the first, then compares them all.
void fill_all(Device *const (&devices)[3], Trapezoid *trap) {
    Trapezoid copies[2] = {*trap, *trap};
    device_fill_trapezoid(devices[0], trap);
    for (int k = 0; k < 2; k++) {
        device_fill_trapezoid(devices[k + 1], &copies[k]);
        FUZZ_EXPECT(std::memcmp(trap, &copies[k], sizeof *trap) == 0);
        fuzz::expect_same_bits(devices[0], devices[k + 1]);
    }
}

// Starting threads costs far more than drawing on a device this small, so the threads of each
// count are started once, for a device of their own that lives as long as the process, and lent
// to the threaded device of every input with that count; they are taken back before that device
// is released.
class LentThreads {
  public:
    LentThreads(Device *device, int count) : device_(device) {
        static Device owners[9];
        Device &owner = owners[count];
        if (owner.frame_rows == nullptr) {
            device_init(&owner, 0, 0, nullptr);
            test_support::split_everything(&owner, count);
        }
        device_->threads = owner.threads;
    }
    ~LentThreads() { device_->threads = nullptr; }
    LentThreads(const LentThreads &) = delete;
    LentThreads &operator=(const LentThreads &) = delete;

  private:
    Device *device_;
};

bool finite(const Vertex *v) {
    return std::isfinite(v->pos.x) && std::isfinite(v->pos.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Reader in{data, size};
    const int width = 1 + in.u8() % 64;
    const int height_and_threads = in.u8();
    const int height = 1 + height_and_threads % 16 + (height_and_threads & 0x80 ? 48 : 0);
    const int threads = 2 + (height_and_threads >> 4 & 7) % 7;

    test_support::GuardedFrame frame(width, height, {.blank = 0});
    test_support::GuardedFrame reference(width, height, {.fill = FILL_REFERENCE, .blank = 0});
    test_support::GuardedFrame split(width, height, {.blank = 0});
    const LentThreads lent(&split.device, threads);
    FUZZ_EXPECT(device_thread_count(&split.device) == threads);
    fuzz::GuardedTexture texture;
    texture.init(3, 5, 4 * 3 + 8);

    Device &device = frame.device, &twin = reference.device, &threaded = split.device;
    Device *const devices[3] = {&device, &twin, &threaded};
    const int fast = device.fill;
    for (Device *d : devices) {
        device_set_texture(d, texture.bits(), texture.pitch, texture.width, texture.height);
        device_clear(d, 1);
    }
    fuzz::expect_same_bits(&device, &threaded);

    for (int i = 0; i < 4 && !in.empty(); i++) {
        const int kind = in.u8();
        device.mode = twin.mode = threaded.mode = kind & 7;
        device.fill = threaded.fill = kind & 0x08 ? FILL_PORTABLE : fast;
        if (kind & 0x80) {
            Trapezoid trap = {};
            trap.top = in.f32();
            trap.bottom = in.f32();
            Vertex *ends[4] = {&trap.left.from, &trap.left.to, &trap.right.from, &trap.right.to};
            for (Vertex *end : ends) {
                in.vertex(end);
                fold_vertex(end, 1024.0f, 128.0f, 0.25f);
            }
            fill_all(devices, &trap);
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
            for (int k = 0; k < n; k++) fill_all(devices, &traps[k]);
        }
        fuzz::check_frame(frame);
        fuzz::check_frame(reference);
        fuzz::check_frame(split);
        fuzz::check_default_texture(&device);
        fuzz::check_default_texture(&threaded);
    }
    texture.check();
    return 0;
}
