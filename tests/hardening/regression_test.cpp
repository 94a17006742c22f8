// Inputs the fuzzers found to misbehave, kept as regression cases.

#include <gtest/gtest.h>

#include <cstdint>

#include "raster/device.h"
#include "raster/triangle.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::GuardedFrame;

// A corner with clip-space w so close to 0 that 1 / w overflows passes the clip test (its x, y
// and z lie within +-w), but maps to an infinite or NaN screen position. Its edges once ran from
// INT32_MIN to INT32_MAX, some 2^33 plots per triangle; now the triangle is dropped.
TEST(Regression, CornerWhoseReciprocalWOverflowsIsDropped) {
    const float d = 1e-40f; // denormal: 1 / d is +inf in single precision
    struct Case {
        const char *name;
        Vec4 pos; // model space; world and view are the identity
    };
    const Case cases[] = {
        {"denormal w, x and y on its planes", {d, d, d, d}},
        {"denormal w, x and y at zero", {0, 0, d, d}},
        {"w zero", {0, 0, 0, 0}},
    };
    GuardedFrame frame(64, 64);
    Device &device = frame.device;
    for (const Case &c : cases) {
        for (int mode = 0; mode < 8; mode++) {
            frame.reset(GuardedFrame::blank);
            device.mode = mode;
            const Vertex a = {c.pos, {0, 0}, {1, 1, 1}, 1};
            const Vertex b = {{0, 0, 2, 1}, {1, 0}, {1, 1, 1}, 1};
            const Vertex e = {{0.5f, 0, 2, 1}, {1, 1}, {1, 1, 1}, 1};
            Vec4 clip;
            transform_apply(&device.transform, &clip, &a.pos);
            ASSERT_EQ(transform_clip_code(&clip), 0) << c.name; // the clip test lets it through
            device_draw_triangle(&device, &a, &b, &e);
            device_draw_triangle(&device, &b, &e, &a);
            EXPECT_EQ(frame.written().size(), 0u) << c.name << ", mode " << mode;
            EXPECT_TRUE(frame.guards_intact()) << c.name << ", mode " << mode;
        }
    }
}

} // namespace
