// device_line with end points within +-2^20 on a device of up to 64 x 64 over guarded caller
// memory. Input layout (little-endian, zeros past the end):
//   u8 width - 1 (mod 64), u8 height - 1 (mod 64), u32 colour,
//   then up to 8 segments of: u8 reach (its low three bits zero: far), four i32 end point
//   coordinates, reduced into -2^20..2^20 for a far segment and into -128..128 otherwise. A
//   segment's cost grows with its length, so at most two segments of an input are far.
// Besides the guards: both end points are set when they lie on the device, and every pixel set
// lies within the segment's bounding box.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_common.h"

using namespace orrelin;

namespace {

constexpr int64_t reach = 1 << 20;

int coordinate(fuzz::Reader *in, bool far) {
    return static_cast<int>(int64_t{in->i32()} % (far ? reach + 1 : 129));
}

bool on_device(const Device *device, int x, int y) {
    return x >= 0 && x < device->width && y >= 0 && y < device->height;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Reader in{data, size};
    const int width = 1 + in.u8() % 64;
    const int height = 1 + in.u8() % 64;
    const uint32_t color = (in.u32() & 0xFFFFFF) | 1; // never the cleared black

    test_support::GuardedFrame frame(width, height, {.blank = 0});
    Device &device = frame.device;

    int far_segments = 0;
    for (int i = 0; i < 8 && !in.empty(); i++) {
        const bool far = (in.u8() & 7) == 0 && far_segments++ < 2;
        const int x1 = coordinate(&in, far), y1 = coordinate(&in, far);
        const int x2 = coordinate(&in, far), y2 = coordinate(&in, far);
        device.background = 0;
        device_clear(&device, 0);
        device_line(&device, x1, y1, x2, y2, color);
        fuzz::check_frame(frame);
        fuzz::check_default_texture(&device);
        if (on_device(&device, x1, y1)) FUZZ_EXPECT(device.frame_rows[y1][x1] == color);
        if (on_device(&device, x2, y2)) FUZZ_EXPECT(device.frame_rows[y2][x2] == color);
        // An exact diagonal may step one pixel past its second point in the minor direction.
        const int lo_x = (x1 < x2 ? x1 : x2) - 1, hi_x = (x1 < x2 ? x2 : x1) + 1;
        const int lo_y = (y1 < y2 ? y1 : y2) - 1, hi_y = (y1 < y2 ? y2 : y1) + 1;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (device.frame_rows[y][x] == color)
                    FUZZ_EXPECT(x >= lo_x && x <= hi_x && y >= lo_y && y <= hi_y);
    }
    return 0;
}
