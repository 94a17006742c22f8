#include "raster/device.h"

#include <climits>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded_frame.h"

namespace {

using test_support::GuardedFrame;

// Byte offset of p from the start of the device block.
ptrdiff_t offset(const Device &d, const void *p) {
    return static_cast<const char *>(p) - reinterpret_cast<const char *>(d.frame_rows);
}

TEST(DeviceInit, OneBlockInTheStatedOrder) {
    const int w = 7, h = 5;
    Device d;
    device_init(&d, w, h, nullptr);
    const ptrdiff_t ptr = sizeof(void *);
    EXPECT_EQ(offset(d, d.depth_rows), h * ptr);
    EXPECT_EQ(offset(d, d.texel_rows), 2 * h * ptr);
    const ptrdiff_t frame_area = (2 * h + 1024) * ptr;
    const ptrdiff_t depth_area = frame_area + 4 * w * h;
    const ptrdiff_t texture_area = depth_area + 4 * w * h;
    for (int y = 0; y < h; y++) {
        EXPECT_EQ(offset(d, d.frame_rows[y]), frame_area + 4 * w * y);
        EXPECT_EQ(offset(d, d.depth_rows[y]), depth_area + 4 * w * y);
    }
    EXPECT_EQ(offset(d, d.texel_rows[0]), texture_area);
    EXPECT_EQ(offset(d, d.texel_rows[1]), texture_area + 16);
    for (int i = 0; i < 16; i++) EXPECT_EQ(d.texel_rows[0][i], 0u); // all 64 bytes zero

    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    EXPECT_EQ(d.tex_width, 2);
    EXPECT_EQ(d.tex_height, 2);
    EXPECT_EQ(d.tex_max_u, 1.0f);
    EXPECT_EQ(d.tex_max_v, 1.0f);
    EXPECT_EQ(d.mode, MODE_WIREFRAME);
    EXPECT_EQ(d.background, 0xC0C0C0u);
    EXPECT_EQ(d.foreground, 0u);
    EXPECT_EQ(d.clipping, CLIP_REJECT);
    EXPECT_EQ(d.culling, CULL_NONE);
    Transform ts;
    transform_init(&ts, w, h);
    EXPECT_EQ(std::memcmp(&d.transform, &ts, sizeof ts), 0);
    device_release(&d);
}

TEST(DeviceInit, CallerMemoryTakesOnlyTheFrameRows) {
    const int w = 6, h = 4;
    std::vector<uint32_t> fb(w * h);
    Device own, borrowed;
    device_init(&own, w, h, nullptr);
    device_init(&borrowed, w, h, fb.data());
    for (int y = 0; y < h; y++) {
        EXPECT_EQ(borrowed.frame_rows[y], fb.data() + y * w);
        EXPECT_EQ(offset(borrowed, borrowed.depth_rows[y]), offset(own, own.depth_rows[y]));
    }
    EXPECT_EQ(offset(borrowed, borrowed.texel_rows[0]), offset(own, own.texel_rows[0]));
    device_release(&own);
    device_release(&borrowed);
}

TEST(DeviceRelease, NullsTheTablesAndASecondCallFreesNothing) {
    Device d;
    device_init(&d, 3, 3, nullptr);
    d.mode = MODE_COLOR;
    device_release(&d);
    EXPECT_EQ(d.frame_rows, nullptr);
    EXPECT_EQ(d.depth_rows, nullptr);
    EXPECT_EQ(d.texel_rows, nullptr);
    EXPECT_EQ(d.mode, MODE_COLOR);
    EXPECT_EQ(d.width, 3);
    device_release(&d);             // under ASan a double free would fail here
    device_init(&d, 2, 2, nullptr); // a released record may be initialised again
    device_release(&d);
}

TEST(DeviceSetClippingAndCulling, TakeTheirChoicesAndRefuseAnythingElse) {
    GuardedFrame f(2, 2);
    Device *d = &f.device;
    // Each call in turn: the value asked for, whether it is taken, the field afterwards.
    struct Call {
        int value;
        bool taken;
        int after;
    };
    const Call clipping[] = {{CLIP_CUT, true, CLIP_CUT},
                             {2, false, CLIP_CUT},
                             {-1, false, CLIP_CUT},
                             {CLIP_REJECT, true, CLIP_REJECT},
                             {CLIP_CUT + 8, false, CLIP_REJECT},
                             {CLIP_CUT, true, CLIP_CUT}};
    const Call culling[] = {{CULL_BACK, true, CULL_BACK}, {3, false, CULL_BACK},
                            {-2, false, CULL_BACK},       {CULL_FRONT, true, CULL_FRONT},
                            {INT_MIN, false, CULL_FRONT}, {CULL_NONE, true, CULL_NONE}};
    for (const auto &c : clipping) {
        EXPECT_EQ(device_set_clipping(d, c.value), c.taken) << c.value;
        EXPECT_EQ(d->clipping, c.after) << c.value;
    }
    for (const auto &c : culling) {
        EXPECT_EQ(device_set_culling(d, c.value), c.taken) << c.value;
        EXPECT_EQ(d->culling, c.after) << c.value;
    }
    EXPECT_EQ(d->clipping, CLIP_CUT); // one setter leaves the other field alone
}

std::vector<uint32_t> ramp_rows(int h, int mode) {
    GuardedFrame c(3, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < 3; x++) c.device.depth_rows[y][x] = 7.0f;
    device_clear(&c.device, mode);
    std::vector<uint32_t> rows;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(c.at(x, y), c.at(0, y)) << "row " << y;
            EXPECT_EQ(c.device.depth_rows[y][x], 0.0f);
        }
        rows.push_back(c.at(0, y));
    }
    EXPECT_TRUE(c.guards_intact());
    return rows;
}

TEST(DeviceClear, GreyRampFromTopToBottom) {
    EXPECT_EQ(ramp_rows(2, 1), (std::vector<uint32_t>{0xE6E6E6, 0x000000}));
    EXPECT_EQ(ramp_rows(3, 1), (std::vector<uint32_t>{0xE6E6E6, 0x737373, 0x000000}));
    EXPECT_EQ(ramp_rows(4, -5), (std::vector<uint32_t>{0xE6E6E6, 0x999999, 0x4C4C4C, 0x000000}));
    // A single row has no slope; it gets the top grey and its depth is still cleared.
    EXPECT_EQ(ramp_rows(1, 1), (std::vector<uint32_t>{0xE6E6E6}));
}

TEST(DeviceClear, FullSizeRamp) {
    Device d;
    device_init(&d, 960, 720, nullptr);
    device_clear(&d, 1);
    const struct {
        int y;
        uint32_t color;
    } rows[] = {{0, 0xE6E6E6},   {1, 0xE5E5E5},   {359, 0x737373}, {360, 0x727272},
                {715, 0x010101}, {716, 0x000000}, {719, 0x000000}};
    for (const auto &r : rows) {
        EXPECT_EQ(d.frame_rows[r.y][0], r.color) << "row " << r.y;
        EXPECT_EQ(d.frame_rows[r.y][959], r.color) << "row " << r.y;
    }
    device_release(&d);
}

TEST(DeviceClear, ModeZeroUsesTheBackground) {
    EXPECT_EQ(ramp_rows(1, 0), (std::vector<uint32_t>{0xC0C0C0}));
    EXPECT_EQ(ramp_rows(3, 0), (std::vector<uint32_t>(3, 0xC0C0C0)));
    GuardedFrame c(2, 2);
    c.device.background = 0x123456;
    device_clear(&c.device, 0);
    EXPECT_EQ(c.at(1, 1), 0x123456u);
}

TEST(DeviceClear, EmptyDeviceWritesNothing) {
    const int sizes[][2] = {{0, 3}, {5, 0}, {0, 0}};
    for (const auto &s : sizes) {
        GuardedFrame f(s[0], s[1]);
        device_clear(&f.device, 1);
        device_clear(&f.device, 0);
        EXPECT_TRUE(f.guards_intact()) << s[0] << " x " << s[1];
    }
}

TEST(DevicePlot, WritesOnlyOnTheDevice) {
    GuardedFrame c(960, 720);
    device_plot(&c.device, 0, 0, 1);
    device_plot(&c.device, 959, 719, 2);
    const int off[][2] = {{-1, 0},      {960, 0},     {0, -1},      {0, 720}, {INT_MIN, 0},
                          {0, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {-1, -1}};
    for (const auto &p : off) device_plot(&c.device, p[0], p[1], 3);
    EXPECT_EQ(c.written(), (std::vector<std::pair<int, int>>{{0, 0}, {959, 719}}));
    EXPECT_EQ(c.at(0, 0), 1u);
    EXPECT_EQ(c.at(959, 719), 2u);
    EXPECT_TRUE(c.guards_intact());
}

} // namespace
