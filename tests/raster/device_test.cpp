/*
 * Checks the device record from set-up to release: where device_init and device_init_pitch put the
 * rows and what fields they set, what the setters accept, and what clears, plots and whole
 * drawings leave in memory. Layout checks compare byte offsets from the block's start, since two
 * devices' blocks lie at different addresses. Drawing checks run on a GuardedFrame, whose guards
 * show writes outside the frame. For padded and bottom-up rows, one sequence of draws is repeated
 * on a packed frame and on each other layout, and the colour and depth results must match bit for
 * bit.
 */
#include "raster/device.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "math/mat4.h"
#include "raster/mesh.h"
#include "raster/triangle.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "support/meshes.h"
#include "support/seeded_random.h"
#include "tests/support/threads.h"

using namespace orrelin;

namespace {

using test_support::GuardedFrame;

// Byte offset of p from the start of the device block.
ptrdiff_t offset(const Device &d, const void *p) {
    // The frame row table is the first thing in the block, so its address is the block's. That
    // holds only between device_init and device_release, which nulls the table.
    return static_cast<const char *>(p) - reinterpret_cast<const char *>(d.frame_rows);
}

TEST(DeviceInit, OneBlockInTheStatedOrder) {
    const int w = 7, h = 5;
    Device d;
    device_init(&d, w, h, nullptr);
    const ptrdiff_t ptr = sizeof(void *);
    EXPECT_EQ(offset(d, d.depth_rows), h * ptr);
    EXPECT_EQ(offset(d, d.texel_rows), 2 * h * ptr);
    // Three pointer tables come first: h frame rows, h depth rows and DEVICE_MAX_TEXTURE_SIDE
    // texel rows. The pixel areas follow without gaps; at 7 x 5 the frame and the depth take 4 * 7
    // * 5 = 140 bytes each, with rows 28 bytes apart.
    const ptrdiff_t frame_area = (2 * h + DEVICE_MAX_TEXTURE_SIDE) * ptr;
    const ptrdiff_t depth_area = frame_area + 4 * w * h;
    const ptrdiff_t texture_area = depth_area + 4 * w * h;
    for (int y = 0; y < h; y++) {
        EXPECT_EQ(offset(d, d.frame_rows[y]), frame_area + 4 * w * y);
        EXPECT_EQ(offset(d, d.depth_rows[y]), depth_area + 4 * w * y);
    }
    EXPECT_EQ(offset(d, d.texel_rows[0]), texture_area);
    // Row 1 starts 16 bytes, or four texels, after row 0, although the texture is only 2 texels
    // wide. The loop below therefore indexes on past row 0 to reach the whole 64-byte area.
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
    // Compared byte for byte, so the device's transform must be exactly what transform_init gives
    // for the same width and height.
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
        // The depth offsets match those of a device that owns its frame, so the block keeps the
        // room for the frame area even when the frame rows point into the caller's memory.
        EXPECT_EQ(offset(borrowed, borrowed.depth_rows[y]), offset(own, own.depth_rows[y]));
    }
    EXPECT_EQ(offset(borrowed, borrowed.texel_rows[0]), offset(own, own.texel_rows[0]));
    device_release(&own);
    device_release(&borrowed);
}

// Everything device_init sets, compared between two devices over the same caller memory (or both
// over their own): the same rows, the same block layout, the same fields.
void expect_same_device(const Device &a, const Device &b) {
    // The sizes are asserted because a.height bounds the loop below, which indexes the tables of
    // both devices. A failure leaves this helper only, not the test that called it.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Rows inside the blocks lie equally far from each block's start, while one shared address
    // lies at different distances from two blocks. Equal offsets thus mean own memory, where only
    // offsets can be compared; otherwise the addresses themselves must agree.
    const bool own = offset(a, a.frame_rows[0]) == offset(b, b.frame_rows[0]);
    for (int y = 0; y < a.height; y++) {
        if (own)
            EXPECT_EQ(offset(a, a.frame_rows[y]), offset(b, b.frame_rows[y])) << "row " << y;
        else
            EXPECT_EQ(a.frame_rows[y], b.frame_rows[y]) << "row " << y;
        EXPECT_EQ(offset(a, a.depth_rows[y]), offset(b, b.depth_rows[y])) << "row " << y;
    }
    EXPECT_EQ(offset(a, a.texel_rows), offset(b, b.texel_rows));
    EXPECT_EQ(offset(a, a.texel_rows[0]), offset(b, b.texel_rows[0]));
    EXPECT_EQ(offset(a, a.texel_rows[1]), offset(b, b.texel_rows[1]));
    EXPECT_EQ(offset(a, a.tex_base), offset(b, b.tex_base));
    EXPECT_EQ(a.tex_pitch, b.tex_pitch);
    EXPECT_EQ(std::memcmp(&a.transform, &b.transform, sizeof a.transform), 0);
    EXPECT_EQ(a.tex_width, b.tex_width);
    EXPECT_EQ(a.tex_height, b.tex_height);
    EXPECT_EQ(a.tex_max_u, b.tex_max_u);
    EXPECT_EQ(a.tex_max_v, b.tex_max_v);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.background, b.background);
    EXPECT_EQ(a.foreground, b.foreground);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.threads, b.threads);
    EXPECT_EQ(a.mesh_corners, b.mesh_corners);
    EXPECT_EQ(a.mesh_capacity, b.mesh_capacity);
}

TEST(DeviceInitPitch, APackedPitchIsDeviceInit) {
    const int sizes[][2] = {{6, 4}, {1, 1}, {0, 3}, {5, 0}, {-2, 3}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + " x " + std::to_string(s[1]));
        std::vector<uint32_t> fb(64);
        // A width of zero or less has a packed pitch of 0: 6 gives 24 bytes, -2 gives 0.
        const int packed = 4 * (s[0] > 0 ? s[0] : 0);
        Device plain, pitched;
        device_init(&plain, s[0], s[1], fb.data());
        device_init_pitch(&pitched, s[0], s[1], fb.data(), packed);
        expect_same_device(plain, pitched);
        device_release(&plain);
        device_release(&pitched);
        // Without caller memory the pitch is not used, whatever it says.
        for (int pitch : {packed, 0, 3, -4, INT_MIN}) {
            device_init(&plain, s[0], s[1], nullptr);
            device_init_pitch(&pitched, s[0], s[1], nullptr, pitch);
            expect_same_device(plain, pitched);
            device_release(&plain);
            device_release(&pitched);
        }
    }
}

TEST(DeviceInitPitch, RowsStartPitchBytesApart) {
    const int w = 5, h = 4;
    // Room for the widest pitch below in either direction from the middle.
    std::vector<uint32_t> memory(2 * h * 64);
    // The widest pitch, 256 bytes, is 64 pixels, so with h = 4 the last row starts 192 pixels from
    // the middle. The middle is at pixel 256 of 512, which leaves room for that row on both sides.
    uint32_t *middle = memory.data() + h * 64;
    // Pitches are in bytes: for 5 pixels, 20 is packed and 24 leaves one pixel of padding. A
    // negative pitch puts row 0 at the highest address and each later row below it.
    for (int pitch : {4 * w, 4 * w + 4, 4 * w + 60, 256, -4 * w, -(4 * w + 12), -256}) {
        Device d, packed;
        device_init_pitch(&d, w, h, middle, pitch);
        device_init(&packed, w, h, nullptr);
        for (int y = 0; y < h; y++)
            EXPECT_EQ(reinterpret_cast<char *>(d.frame_rows[y]) - reinterpret_cast<char *>(middle),
                      static_cast<ptrdiff_t>(y) * pitch)
                << "pitch " << pitch << ", row " << y;
        // The block is the same as without caller memory: the depth rows stay packed.
        for (int y = 0; y < h; y++)
            EXPECT_EQ(offset(d, d.depth_rows[y]), offset(packed, packed.depth_rows[y]));
        device_release(&d);
        device_release(&packed);
    }
    // A device without pixels in a row takes any multiple of 4, 0 included.
    for (int pitch : {0, 4, -8}) {
        Device d;
        device_init_pitch(&d, 0, h, middle, pitch);
        // The tables are still filled when rows hold no pixel. With pitch -8 the last row, 3,
        // starts 3 * -2 = -6 pixels from the middle.
        EXPECT_EQ(d.frame_rows[h - 1], middle + (h - 1) * (pitch / 4)) << "pitch " << pitch;
        device_release(&d);
    }
}

// Clears, lines, plots, triangles in every mode and a mesh, on frames whose rows are padded or
// stored bottom up (or both), draw in every row the bits they draw on packed rows, and never
// touch the padding: a numbered pattern there, and in the guards, stays as it was. On every fill
// path, on one thread and on three splitting every clear and fill.
void draw_everything(GuardedFrame *f) {
    Device *d = &f->device;
    scene_make_checker(d);
    d->background = 0x123456;
    d->foreground = 0x00A0B0;
    for (int mode : {0, 1}) device_clear(d, mode);
    // Both lines start and end off the frame, so they have to be clipped at the edges, where the
    // padding begins.
    device_line(d, -5, 3, f->width() + 7, 9, 0x00FF0000);
    device_line(d, 2, -9, 4, f->height() + 3, 0x0000FF00);
    // One column past the right edge, from the row above the frame to the row below it. Without
    // the bounds check in device_plot these would land in the padding, or on packed rows at the
    // start of the next row.
    for (int y = -1; y <= f->height(); y++) device_plot(d, f->width(), y, 0x000000FF);
    scene_place_camera(d, 2.4f, 0.3f, 0.2f);
    // The generator is local with a fixed seed, so each call draws the same triangles. Comparing
    // one frame with another depends on that.
    support::Rng rng(0xB0770);
    // The values 0 to 7 are all combinations of the three lowest mode bits. The loop never calls
    // device_clear, so each mode draws over the colours and depths left by the ones before.
    for (int mode = 0; mode < 8; mode++) {
        d->mode = mode;
        mat4_rotation(&d->transform.world, 1, 0.5f, 0.25f, 0.8f * static_cast<float>(mode));
        // The world matrix has just changed, so the transform is updated before the triangles that
        // are to use it.
        transform_update(&d->transform);
        for (int i = 0; i < 6; i++) {
            Vertex v[3] = {};
            for (Vertex &c : v) {
                c.pos = {rng.uniform(-1.5f, 1.5f), rng.uniform(-1.5f, 1.5f),
                         rng.uniform(-1.5f, 1.5f), 1};
                c.uv = {rng.uniform(0, 1), rng.uniform(0, 1)};
                c.color = {rng.uniform(0, 1), rng.uniform(0, 1), rng.uniform(0, 1)};
            }
            device_draw_triangle(d, &v[0], &v[1], &v[2]);
        }
        scene_draw_cube(d, 0.5f * static_cast<float>(mode));
    }
    const support::Mesh sphere = support::sphere_mesh(6, 10, 1.3f);
    EXPECT_EQ(device_draw_mesh(d, sphere.vertices.data(), sphere.vertex_count(),
                               sphere.indices.data(), sphere.triangle_count()),
              MESH_OK);
}

TEST(DeviceInitPitch, PaddedAndBottomUpRowsDrawThePackedBits) {
    const struct {
        int padding;
        bool bottom_up;
    } layouts[] = {{1, false}, {7, false}, {0, true}, {3, true}};
    const int sizes[][2] = {{37, 23}, {64, 48}, {1, 9}};
    for (const auto &s : sizes)
        for (int path : test_support::available_fill_paths())
            for (int threads : {1, 3}) {
                const test_support::FrameOptions packed_options{
                    .fill = path, .prefill = test_support::Prefill::numbered};
                // The reference is drawn once for each size, fill path and thread count, then
                // compared with all four layouts.
                GuardedFrame packed(s[0], s[1], packed_options);
                test_support::split_everything(&packed.device, threads);
                draw_everything(&packed);
                for (const auto &layout : layouts) {
                    SCOPED_TRACE(::testing::Message()
                                 << s[0] << " x " << s[1] << ", " << fill_path_name(path)
                                 << " path, " << threads << " threads, padding " << layout.padding
                                 << (layout.bottom_up ? ", bottom up" : ""));
                    test_support::FrameOptions options = packed_options;
                    options.row_padding = layout.padding;
                    options.bottom_up = layout.bottom_up;
                    GuardedFrame f(s[0], s[1], options);
                    // For example, 37 pixels with 3 of padding stored bottom up give a pitch of -4
                    // * 40 = -160 bytes. This confirms the frame really has the layout named
                    // before anything is drawn on it.
                    EXPECT_EQ(f.pitch_bytes(),
                              (layout.bottom_up ? -4 : 4) * (s[0] + layout.padding));
                    // Split the same way as the reference, so that the row layout is the only
                    // difference between the two runs.
                    test_support::split_everything(&f.device, threads);
                    draw_everything(&f);
                    EXPECT_EQ(f.frame(), packed.frame());
                    EXPECT_EQ(f.depth_bits(), packed.depth_bits());
                    EXPECT_TRUE(f.guards_intact());
                }
            }
}

TEST(DeviceRelease, NullsTheTablesAndASecondCallFreesNothing) {
    Device d;
    device_init(&d, 3, 3, nullptr);
    // A value other than the MODE_WIREFRAME that device_init sets, so the check after the release
    // shows the field was left alone and not reset.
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
    // The order matters, as a refused value must leave what the last accepted call set. CLIP_CUT +
    // 8 shares its three lowest bits with CLIP_CUT and comes while CLIP_REJECT is set, so a setter
    // that masked the value instead of refusing it would change the field.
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
    // Depths start at 7 so that the zeros expected below can only come from the clear.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < 3; x++) c.device.depth_rows[y][x] = 7.0f;
    device_clear(&c.device, mode);
    std::vector<uint32_t> rows;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < 3; x++) {
            // A row must have one colour across, which lets the function return a single value for
            // each row.
            EXPECT_EQ(c.at(x, y), c.at(0, y)) << "row " << y;
            EXPECT_EQ(c.device.depth_rows[y][x], 0.0f);
        }
        rows.push_back(c.at(0, y));
    }
    EXPECT_TRUE(c.guards_intact());
    return rows;
}

TEST(DeviceClear, GreyRampFromTopToBottom) {
    // The grey falls evenly from 0xE6 (230) in the top row to 0 in the last, with fractions
    // dropped: row y of h gets 230 * (h - 1 - y) / (h - 1). Four rows give 230, 153.3, 76.7 and 0,
    // hence 0x99 and 0x4C in the middle. The mode -5 shows that a nonzero value other than 1 also
    // selects the ramp.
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
    // Rows on either side of a step in the rounding. Row 715 has 230 * 4 / 719 = 1.28, which
    // becomes 1, and row 716 has 0.96, which becomes 0, so black begins before the last row.
    const struct {
        int y;
        uint32_t color;
    } rows[] = {{0, 0xE6E6E6},   {1, 0xE5E5E5},   {359, 0x737373}, {360, 0x727272},
                {715, 0x010101}, {716, 0x000000}, {719, 0x000000}};
    for (const auto &r : rows) {
        EXPECT_EQ(d.frame_rows[r.y][0], r.color) << "row " << r.y;
        // The last pixel of the row as well as the first, so a clear that stopped short of the
        // full width would show.
        EXPECT_EQ(d.frame_rows[r.y][959], r.color) << "row " << r.y;
    }
    device_release(&d);
}

TEST(DeviceClear, ModeZeroUsesTheBackground) {
    // Here the background is still the one device_init sets, and a single row needs no special
    // case as there is no slope.
    EXPECT_EQ(ramp_rows(1, 0), (std::vector<uint32_t>{0xC0C0C0}));
    EXPECT_EQ(ramp_rows(3, 0), (std::vector<uint32_t>(3, 0xC0C0C0)));
    GuardedFrame c(2, 2);
    c.device.background = 0x123456;
    device_clear(&c.device, 0);
    EXPECT_EQ(c.at(1, 1), 0x123456u);
}

TEST(DeviceClear, EmptyDeviceWritesNothing) {
    // Rows without pixels, pixels without rows, and neither: each has to pass through both kinds
    // of clear.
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
    // One step past each edge, then the extremes of int, where computing an address before
    // checking the range could overflow. On packed rows an unchecked (960, 0) would land on pixel
    // (0, 1), inside the frame, where the guards can't show it; the list of written pixels does.
    const int off[][2] = {{-1, 0},      {960, 0},     {0, -1},      {0, 720}, {INT_MIN, 0},
                          {0, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}, {-1, -1}};
    for (const auto &p : off) device_plot(&c.device, p[0], p[1], 3);
    EXPECT_EQ(c.written(), (std::vector<std::pair<int, int>>{{0, 0}, {959, 719}}));
    EXPECT_EQ(c.at(0, 0), 1u);
    EXPECT_EQ(c.at(959, 719), 2u);
    EXPECT_TRUE(c.guards_intact());
}

} // namespace
