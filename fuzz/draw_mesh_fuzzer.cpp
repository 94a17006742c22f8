// device_draw_mesh with arbitrary vertices, indices (bad ones included), matrices, modes, samplers
// and a bound texture, against the same triangles drawn one by one with device_draw_triangle on a
// second device, and the same mesh drawn on a third device by three threads that split all their
// work however small. The mesh's devices have rows of their own pitch (padded, bottom up, or
// both) over guarded memory, the other packed rows. Input layout (little-endian, zeros past the
// end):
//   u8 width - 1 (mod 64), u8 height - 1 (mod 64), u8 flags, u8 clear mode,
//   u8 drawing choice: an index (mod their count) into test_support::draw_choices(), every
//     clipping and culling choice of the device,
//   u8 rows of the mesh's device: bits 0-2 padding words after every row, bit 3 bottom up,
//   u16 texture width - 1 (mod 1024), u16 texture height - 1 (mod 1024), u8 extra pitch words,
//   u8 sampler (fuzz::use_sampler: the wraps, the magnification and minification filters; the
//     mesh's device takes it before the texture is bound, the others after),
//   u32 foreground, u32 background, 16 floats world, 16 floats view,
//   then up to 4 mesh records of:
//     u8 mode (0..15, MODE_MODULATE among its flags), u8 vertex count, u8 triangle count,
//     u8 spoiler (below),
//     the vertices (ten floats each), then three indices a triangle, each a u8: 255 is followed
//     by a raw i32 index (anything, most of it outside the vertices); any other byte b is the
//     index b mod the vertex count (b itself without vertices).
//   spoiler 1: a negative vertex count, 2: a negative triangle count, 3: more triangles than an
//   int counts indices of, 4: null vertices, 5: null indices; anything else passes the mesh as
//   it is.
// flags bit 0: write the world matrix, bit 1: write the view matrix, bit 2: bind the texture.
//
// Each record's result must be the refusal the input calls for (or MESH_OK), on one thread and on
// three, and after each the three devices hold the same bits in every pixel and depth value: a
// refused mesh draws nothing.
// Guards, row padding, the default texture, the texels and the mesh's arrays must stay as they
// were.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "raster/mesh.h"
#include "raster/triangle.h"
#include "tests/support/draw_choices.h"
#include "tests/support/threads.h"
#include "support/meshes.h"

using namespace orrelin;

namespace {

// What device_draw_mesh must return for these arguments, found the plain way.
int expected_result(const Vertex *vertices, int vertex_count, const int *indices,
                    int triangle_count) {
    if (vertex_count < 0 || triangle_count < 0) return MESH_BAD_COUNT;
    if (triangle_count > INT_MAX / 3) return MESH_TOO_MANY;
    if ((!vertices && vertex_count) || (!indices && triangle_count)) return MESH_NULL_ARRAY;
    for (int64_t k = 0; k < 3 * int64_t{triangle_count}; k++)
        if (indices[k] < 0 || indices[k] >= vertex_count) return MESH_BAD_INDEX;
    return MESH_OK;
}

// The threaded mesh device. Starting threads costs more than most inputs, so the device is made
// again only when an input asks for another size or row layout than the last; otherwise it is
// brought back to a fresh device's state by public calls (its room for the mesh's corners stays
// as grown).
test_support::GuardedFrame &threaded_frame(int width, int height, int rows) {
    static std::unique_ptr<test_support::GuardedFrame> frame;
    static int made_for[3] = {-1, -1, -1};
    if (frame && made_for[0] == width && made_for[1] == height && made_for[2] == rows) {
        Device *d = &frame->device;
        frame->reset(0);
        transform_init(&d->transform, width, height);
        device_set_wrap(d, WRAP_CLAMP, WRAP_CLAMP);
        device_set_filter(d, FILTER_NEAREST, FILTER_NEAREST);
        // The 2 x 2 default texture after the depth area, its rows 16 bytes apart.
        device_set_texture(d, d->depth_rows[0] + static_cast<size_t>(width) * height, 16, 2, 2);
        return *frame;
    }
    frame.reset();
    frame = std::make_unique<test_support::GuardedFrame>(
        width, height,
        test_support::FrameOptions{
            .blank = 0, .row_padding = rows & 7, .bottom_up = (rows & 8) != 0});
    test_support::split_everything(&frame->device, 3);
    made_for[0] = width;
    made_for[1] = height;
    made_for[2] = rows;
    return *frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::vector<test_support::DrawChoice> choices = test_support::draw_choices();
    fuzz::Reader in{data, size};
    const int width = 1 + in.u8() % 64;
    const int height = 1 + in.u8() % 64;
    const int flags = in.u8();
    const int clear_mode = in.u8();
    const test_support::DrawChoice choice = choices[in.u8() % choices.size()];
    const int rows = in.u8() & 15;
    const int tex_w = 1 + in.u16() % 1024;
    const int tex_h = 1 + in.u16() % 1024;
    const int pitch = 4 * tex_w + 4 * (1 + in.u8() % 16);
    const int sampler = in.u8();

    test_support::GuardedFrame mesh_frame(
        width, height, {.blank = 0, .row_padding = rows & 7, .bottom_up = (rows & 8) != 0});
    test_support::GuardedFrame one_by_one(width, height, {.blank = 0});
    test_support::GuardedFrame &threaded = threaded_frame(width, height, rows);
    static fuzz::GuardedTexture texture;
    Device *const devices[3] = {&mesh_frame.device, &one_by_one.device, &threaded.device};

    const uint32_t foreground = in.u32() & 0xFFFFFF, background = in.u32() & 0xFFFFFF;
    Mat4 world, view;
    in.matrix(&world);
    in.matrix(&view);
    if (flags & 4) texture.init(tex_w, tex_h, pitch);
    fuzz::use_sampler(devices[0], sampler);
    for (Device *d : devices) {
        d->foreground = foreground;
        d->background = background;
        if (flags & 1) d->transform.world = world;
        if (flags & 2) d->transform.view = view;
        transform_update(&d->transform);
        if (flags & 4) FUZZ_EXPECT(device_set_texture(d, texture.bits(), pitch, tex_w, tex_h));
        if (d != devices[0]) fuzz::use_sampler(d, sampler);
        test_support::use_draw_choice(d, choice);
        device_clear(d, clear_mode);
    }

    for (int record = 0; record < 4 && !in.empty(); record++) {
        const int mode = in.u8() & 15;
        const int vertex_count = in.u8();
        const int triangle_count = in.u8();
        const int spoiler = in.u8();
        std::vector<Vertex> vertices(static_cast<size_t>(vertex_count));
        for (Vertex &v : vertices) in.vertex(&v);
        std::vector<int> indices(3 * static_cast<size_t>(triangle_count));
        for (int &index : indices) {
            const int b = in.u8();
            index = b == 255 ? in.i32() : (vertex_count ? b % vertex_count : b);
        }
        const std::vector<Vertex> vertex_copy = vertices;
        const std::vector<int> index_copy = indices;

        const Vertex *v = vertices.data();
        const int *i = indices.data();
        int vc = vertex_count, tc = triangle_count;
        if (spoiler == 1) vc = -1 - vc;
        if (spoiler == 2) tc = -1 - tc;
        if (spoiler == 3) tc = INT_MAX / 3 + 1 + tc;
        if (spoiler == 4) v = nullptr;
        if (spoiler == 5) i = nullptr;
        const int expected = expected_result(v, vc, i, tc);

        for (Device *d : devices) d->mode = mode;
        FUZZ_EXPECT(device_draw_mesh(devices[0], v, vc, i, tc) == expected);
        if (expected == MESH_OK)
            support::draw_one_by_one(devices[1], vertices.data(), indices.data(), tc);
        FUZZ_EXPECT(device_draw_mesh(devices[2], v, vc, i, tc) == expected);

        fuzz::expect_same_bits(devices[0], devices[1]);
        fuzz::expect_same_bits(devices[2], devices[1]);
        fuzz::check_frame(mesh_frame);
        fuzz::check_frame(one_by_one);
        fuzz::check_frame(threaded);
        fuzz::check_default_texture(devices[0]);
        fuzz::check_default_texture(devices[2]);
        FUZZ_EXPECT(vertices.empty() || std::memcmp(vertex_copy.data(), vertices.data(),
                                                    vertices.size() * sizeof(Vertex)) == 0);
        FUZZ_EXPECT(index_copy == indices);
        FUZZ_EXPECT(devices[0]->mesh_capacity >= (expected == MESH_OK && tc ? vc : 0));
    }
    if (flags & 4) texture.check();
    return 0;
}
