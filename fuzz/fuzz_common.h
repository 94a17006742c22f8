#pragma once

// Shared pieces of the fuzz targets: a reader that takes fixed-size little-endian fields from the
// front of the input (zeros once it runs out), the check of a guarded frame (the frame itself is
// the tests' GuardedFrame), and a texture whose row gaps and borders hold a canary no real texel
// can equal.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pipeline/vertex.h"
#include "raster/device.h"
#include "tests/support/float_bits.h"
#include "tests/support/guarded_frame.h"

namespace fuzz {

// Every colour the system makes has a zero top byte; texture gaps and borders do not.
constexpr uint32_t gap_word = 0x5AF00D5Au;
constexpr int guard_words = 64;

[[noreturn]] inline void fail(const char *what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_EXPECT(cond) ((cond) ? static_cast<void>(0) : fuzz::fail(#cond))

struct Reader {
    const uint8_t *data;
    size_t size;

    bool empty() const { return size == 0; }

    uint8_t u8() {
        if (size == 0) return 0;
        uint8_t b = *data++;
        size--;
        return b;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | static_cast<uint32_t>(u16()) << 16;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return test_support::float_from_bits(u32()); }
    void vertex(orrelin::Vertex *v) {
        v->pos.x = f32();
        v->pos.y = f32();
        v->pos.z = f32();
        v->pos.w = f32();
        v->uv.u = f32();
        v->uv.v = f32();
        v->color.r = f32();
        v->color.g = f32();
        v->color.b = f32();
        v->rhw = f32();
    }
    void matrix(orrelin::Mat4 *m) {
        for (auto &row : m->m)
            for (float &e : row) e = f32();
    }
};

// The frame's guards untouched, and every pixel a colour the system can make. The fuzz targets'
// frames start with every pixel 0 ({.blank = 0}), a colour like any other.
inline void check_frame(const test_support::GuardedFrame &frame) {
    FUZZ_EXPECT(frame.guards_intact());
    for (int y = 0; y < frame.height(); y++)
        for (int x = 0; x < frame.width(); x++) FUZZ_EXPECT((frame.at(x, y) >> 24) == 0);
}

// The value of texel (x, y): bit 20 set, y in bits 10-19, x in bits 0-9; top byte zero.
inline uint32_t texel_value(int x, int y) {
    return 1u << 20 | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(x);
}
inline int texel_x(uint32_t texel) {
    return static_cast<int>(texel & 1023);
}
inline int texel_y(uint32_t texel) {
    return static_cast<int>(texel >> 10 & 1023);
}
inline bool is_texel(uint32_t texel, int w, int h) {
    return (texel >> 20) == 1 && texel_x(texel) < w && texel_y(texel) < h;
}

// w x h texels, rows pitch bytes apart (pitch a multiple of 4 above 4 * w); the gap at the end
// of every row and the borders around the rows hold gap_word. Building a large texture costs
// more than drawing on a small device, so a texture of the same shape is reused from the last
// input (its contents were checked unchanged then).
struct GuardedTexture {
    int width = 0, height = 0, pitch = 0;
    std::vector<uint32_t> words, reference;

    void init(int w, int h, int pitch_bytes) {
        if (w == width && h == height && pitch_bytes == pitch) return;
        width = w;
        height = h;
        pitch = pitch_bytes;
        // A fresh block of exactly this size, so that the address sanitizer sees every overrun.
        words =
            std::vector<uint32_t>(static_cast<size_t>(pitch / 4) * h + 2 * guard_words, gap_word);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) row(y)[x] = texel_value(x, y);
        reference = words;
    }
    uint32_t *bits() { return words.data() + guard_words; }
    uint32_t *row(int y) { return bits() + static_cast<size_t>(pitch / 4) * y; }

    // Texels are only ever read.
    void check() const {
        FUZZ_EXPECT(std::memcmp(words.data(), reference.data(), words.size() * sizeof(uint32_t)) ==
                    0);
    }
};

// Puts a device under the sampler a byte picks: bits 0-1 the wrap across, 2-3 the wrap down (each
// mod 4, where 3 is a value the setter must refuse), bit 4 a bilinear magnification filter,
// bits 5-7 the minification filter (0..5 the six filters, 6 and 7 values the setter must refuse).
// A refused choice leaves what was there.
inline void use_sampler(orrelin::Device *device, int sampler) {
    const int wrap_u = sampler & 3, wrap_v = sampler >> 2 & 3;
    const int magnify = sampler >> 4 & 1 ? orrelin::FILTER_BILINEAR : orrelin::FILTER_NEAREST;
    const int minify = sampler >> 5 & 7;
    const int last_wrap[2] = {device->wrap_u, device->wrap_v};
    const int last_filter[2] = {device->magnify, device->minify};
    const bool wraps = orrelin::device_set_wrap(device, wrap_u, wrap_v);
    FUZZ_EXPECT(wraps == (wrap_u != 3 && wrap_v != 3));
    FUZZ_EXPECT(device->wrap_u == (wraps ? wrap_u : last_wrap[0]));
    FUZZ_EXPECT(device->wrap_v == (wraps ? wrap_v : last_wrap[1]));
    const bool filters = orrelin::device_set_filter(device, magnify, minify);
    FUZZ_EXPECT(filters == (minify <= orrelin::FILTER_BILINEAR_MIPMAP_LINEAR));
    FUZZ_EXPECT(device->magnify == (filters ? magnify : last_filter[0]));
    FUZZ_EXPECT(device->minify == (filters ? minify : last_filter[1]));
}

// Two devices of the same size hold the same bits in every pixel and depth value.
inline void expect_same_bits(const orrelin::Device *a, const orrelin::Device *b) {
    const size_t row_bytes = static_cast<size_t>(a->width) * 4;
    for (int y = 0; y < a->height; y++) {
        FUZZ_EXPECT(std::memcmp(a->frame_rows[y], b->frame_rows[y], row_bytes) == 0);
        FUZZ_EXPECT(std::memcmp(a->depth_rows[y], b->depth_rows[y], row_bytes) == 0);
    }
}

// The 64-byte default texture follows the depth area in the device block; it stays zero, so a
// write past the depth buffer shows up there.
inline void check_default_texture(const orrelin::Device *device) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(
        device->depth_rows[0] + static_cast<size_t>(device->width) * device->height);
    for (int i = 0; i < 64; i++) FUZZ_EXPECT(p[i] == 0);
}

} // namespace fuzz
