// The device: its block of buffers and row tables, its settings, the clear, the plot and the
// texture binding and sampling.
#include "raster/device.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "raster/check.h"
#include "raster/mipmap.h"
#include "raster/stages/pixel.h"
#include "raster/stages/texel_sample.h"
#include "raster/threads/device_threads.h"
#include "raster/threads/processors.h"
#include "raster/threads/row_claims.h"

namespace orrelin {

namespace {

constexpr int texture_rows = DEVICE_MAX_TEXTURE_SIDE;
constexpr size_t default_texture_bytes = 64;
constexpr size_t default_texture_pitch = 16;

// Size of the device block, or 0 when it cannot be represented in a size_t.
size_t block_size(int width, int height) {
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    size_t pointers = 2 * h + texture_rows; // h <= INT_MAX, so this cannot wrap
    if (pointers > SIZE_MAX / sizeof(void *)) return 0;
    size_t bytes = pointers * sizeof(void *);
    size_t pixels = w * h; // < 2^62 on 64-bit, but may wrap on 32-bit targets
    if (w != 0 && pixels / w != h) return 0;
    if (pixels > (SIZE_MAX - bytes - default_texture_bytes) / 8) return 0;
    return bytes + 8 * pixels + default_texture_bytes;
}

// Writes width copies of color from row on. Where wchar_t is a 32-bit unit, wmemset does it:
// the library's fill writes whole cache lines without reading them first, which an element loop
// cannot, and that is most of a clear's time. The stored bits are the same either way.
void fill_row(uint32_t *row, int width, uint32_t color) {
    if (width <= 0) return;
    if constexpr (sizeof(wchar_t) == sizeof(uint32_t) && alignof(wchar_t) <= alignof(uint32_t)) {
        std::wmemset(reinterpret_cast<wchar_t *>(row), static_cast<wchar_t>(color),
                     static_cast<size_t>(width));
    } else {
        std::fill_n(row, width, color);
    }
}

// Records tex_base and tex_pitch for texels whose row y starts at base + y * pitch_bytes.
void record_texel_layout(Device *device, const char *base, int64_t pitch_bytes, int w, int h) {
    device->tex_base = nullptr;
    device->tex_pitch = 0;
    if (reinterpret_cast<uintptr_t>(base) % alignof(uint32_t) != 0) return;
    // A single row needs no pitch.
    const int64_t pitch = h > 1 ? pitch_bytes : 0;
    if (pitch % 4 != 0) return;
    const int64_t texels = pitch / 4;
    const int64_t furthest = (texels < 0 ? -texels : texels) * (h - 1) + (w - 1);
    if (furthest > INT32_MAX) return;
    device->tex_base = reinterpret_cast<const uint32_t *>(base);
    device->tex_pitch = static_cast<int>(texels);
}

// Every row of a frame pitch_bytes apart lies within reach of a pointer from fb: the furthest byte
// is (height - 1) * |pitch| + 4 * width away, which only a 32-bit address space can fail to hold.
bool rows_addressable(int width, int height, int pitch_bytes) {
    if (height == 0) return true;
    const uint64_t pitch = static_cast<uint64_t>(std::abs(int64_t{pitch_bytes}));
    const uint64_t span =
        static_cast<uint64_t>(height - 1) * pitch + 4 * static_cast<uint64_t>(width);
    return span <= static_cast<uint64_t>(PTRDIFF_MAX);
}

// Sizes already at least 0; fb null, or caller rows pitch_bytes apart that device_init_pitch has
// checked.
void init_device(Device *device, int width, int height, uint32_t *fb, int64_t pitch_bytes) {
    size_t size = block_size(width, height);
    void *ptr = size ? std::malloc(size) : nullptr;
    ORRELIN_CHECK(ptr);

    size_t h = static_cast<size_t>(height), pixels = static_cast<size_t>(width) * h;
    char *block = static_cast<char *>(ptr);
    device->frame_rows = reinterpret_cast<uint32_t **>(block);
    device->depth_rows = reinterpret_cast<float **>(device->frame_rows + h);
    device->texel_rows = reinterpret_cast<uint32_t **>(device->depth_rows + h);

    uint32_t *frame_area = reinterpret_cast<uint32_t *>(device->texel_rows + texture_rows);
    float *depth_area = reinterpret_cast<float *>(frame_area + pixels);
    char *default_texture = reinterpret_cast<char *>(depth_area + pixels);

    for (size_t y = 0; y < h; y++) {
        if (fb) {
            const ptrdiff_t offset = static_cast<ptrdiff_t>(static_cast<int64_t>(y) * pitch_bytes);
            device->frame_rows[y] =
                reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(fb) + offset);
        } else {
            device->frame_rows[y] = frame_area + y * static_cast<size_t>(width);
        }
        device->depth_rows[y] = depth_area + y * static_cast<size_t>(width);
    }

    std::memset(default_texture, 0, default_texture_bytes);
    device->texel_rows[0] = reinterpret_cast<uint32_t *>(default_texture);
    device->texel_rows[1] = reinterpret_cast<uint32_t *>(default_texture + default_texture_pitch);
    device->tex_width = 2;
    device->tex_height = 2;
    device->tex_max_u = 1.0f;
    device->tex_max_v = 1.0f;
    record_texel_layout(device, default_texture, default_texture_pitch, 2, 2);

    device->width = width;
    device->height = height;
    device->background = 0xC0C0C0;
    device->foreground = 0;
    transform_init(&device->transform, width, height);
    device->mode = MODE_WIREFRAME;
    device->fill = fill_path_default();
    device->threads = nullptr;
    device->clipping = CLIP_REJECT;
    device->culling = CULL_NONE;
    device->wrap_u = WRAP_CLAMP;
    device->wrap_v = WRAP_CLAMP;
    device->magnify = FILTER_NEAREST;
    device->minify = FILTER_NEAREST;
    device->blend = BLEND_REPLACE;
    device->alpha_cutoff = 0;
    device->tex_levels[0] = {nullptr, 0, 2, 2};
    device->tex_level_count = 1;
    device->tex_levels_given = false;
    device->tex_chain = nullptr;
    device->tex_chain_texels = 0;
    device->mesh_corners = nullptr;
    device->mesh_capacity = 0;
    device->mesh_bins = nullptr;
    device->bin_capacity = 0;
}

} // namespace

void device_init(Device *device, int width, int height, uint32_t *fb) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    init_device(device, width, height, fb, 4 * int64_t{width});
}

void device_init_pitch(Device *device, int width, int height, uint32_t *fb, int pitch_bytes) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (fb) {
        ORRELIN_CHECK(pitch_bytes % 4 == 0);
        ORRELIN_CHECK(std::abs(int64_t{pitch_bytes}) >= 4 * int64_t{width});
        ORRELIN_CHECK(rows_addressable(width, height, pitch_bytes));
    }
    init_device(device, width, height, fb, pitch_bytes);
}

void device_set_threads(Device *device, int count) {
    device_threads_stop(device->threads);
    // More threads than processors only take turns, and a split call waits for the slowest.
    const int processors = processors_available();
    if (count > processors) count = processors;
    device->threads = device_threads_start(count < DEVICE_MAX_THREADS ? count : DEVICE_MAX_THREADS);
}

int device_thread_count(const Device *device) {
    return device_threads_count(device->threads);
}

bool device_set_fill(Device *device, int path) {
    if (!fill_path_available(path)) return false;
    device->fill = path;
    return true;
}

bool device_set_clipping(Device *device, int choice) {
    if (choice != CLIP_REJECT && choice != CLIP_CUT) return false;
    device->clipping = choice;
    return true;
}

bool device_set_culling(Device *device, int choice) {
    if (choice != CULL_NONE && choice != CULL_BACK && choice != CULL_FRONT) return false;
    device->culling = choice;
    return true;
}

bool device_set_blend(Device *device, int blend) {
    if (blend != BLEND_REPLACE && blend != BLEND_OVER && blend != BLEND_ADD) return false;
    device->blend = blend;
    return true;
}

bool device_set_alpha_test(Device *device, int cutoff) {
    if (cutoff < 0 || cutoff > 255) return false;
    device->alpha_cutoff = cutoff;
    return true;
}

void device_release(Device *device) {
    device_threads_stop(device->threads);
    device->threads = nullptr;
    if (device->frame_rows) std::free(device->frame_rows);
    std::free(device->mesh_corners);
    device->mesh_corners = nullptr;
    device->mesh_capacity = 0;
    std::free(device->mesh_bins);
    device->mesh_bins = nullptr;
    device->bin_capacity = 0;
    std::free(device->tex_chain);
    device->tex_chain = nullptr;
    device->tex_chain_texels = 0;
    device->tex_level_count = 1;
    device->frame_rows = nullptr;
    device->depth_rows = nullptr;
    device->texel_rows = nullptr;
}

namespace {

struct ClearJob {
    Device *device;
    int mode;
    RowClaims claims;
};

// Rows [first, end) of a clear: their colour and their depth.
void clear_rows(Device *device, int mode, int first, int end) {
    const int width = device->width, height = device->height;
    for (int y = first; y < end; y++) {
        uint32_t color = device->background;
        if (mode != 0) {
            // A single row has no slope to fall along; it gets the top row's grey. The product
            // is formed in 64 bits so that very tall devices cannot overflow it.
            int64_t g = height > 1 ? int64_t{height - 1 - y} * 230 / (height - 1) : 230;
            color = static_cast<uint32_t>(g) * 0x010101u;
        }
        fill_row(device->frame_rows[y], width, color);
    }
    // 0.0f is the all-zero bit pattern, and the depth rows lie back to back in the block, so the
    // rows' depth is one memset; the library picks the fastest stores for its size.
    if (width <= 0 || end <= first) return;
    std::memset(device->depth_rows[first], 0,
                static_cast<size_t>(width) * static_cast<size_t>(end - first) * sizeof(float));
}

// One thread's part of a clear: blocks of whole rows, from its own band first.
void clear_part(void *context) {
    ClearJob *job = static_cast<ClearJob *>(context);
    const int slot = device_threads_slot();
    int rows[2];
    while (row_claims_take(&job->claims, slot, rows))
        clear_rows(job->device, job->mode, rows[0], rows[1]);
}

} // namespace

void device_clear(Device *device, int mode) {
    const int64_t pixels = int64_t{device->width} * device->height;
    const int parts = device_threads_for(device->threads, device->height, pixels / clear_factor);
    if (parts <= 1) {
        clear_rows(device, mode, 0, device->height);
        return;
    }
    // The rows are cut into one band per thread of the device, as for every fill, in about four
    // blocks each: large enough for the library's fill, small enough to share out when a thread
    // is late. The threads the clear is shared among take their own bands first, then the rest.
    const int threads = device_threads_count(device->threads);
    const int block = device->height / (4 * threads);
    ClearJob job{device, mode, {}};
    row_claims_init(&job.claims, threads, device->height, 0, device->height, block > 8 ? block : 8);
    device_threads_run(device->threads, parts, clear_part, &job);
}

void device_plot(Device *device, int x, int y, uint32_t color) {
    // Negative coordinates become large unsigned values and fail the same test.
    if (static_cast<uint32_t>(x) < static_cast<uint32_t>(device->width) &&
        static_cast<uint32_t>(y) < static_cast<uint32_t>(device->height))
        device->frame_rows[y][x] = color;
}

namespace {

// Whether bits, pitch, w, h can be bound as a texture's base level.
bool texture_fits(const void *bits, int pitch, int w, int h) {
    if (!bits || w < 1 || h < 1 || w > DEVICE_MAX_TEXTURE_SIDE || h > DEVICE_MAX_TEXTURE_SIDE)
        return false;
    // A single row needs no pitch; more must not overlap and must all be reachable.
    return h == 1 || (std::abs(int64_t{pitch}) >= 4 * int64_t{w} && rows_addressable(w, h, pitch));
}

// Makes the full chain of a w x h texture in the device's own memory, the first level below the
// base by first(out), and points the levels below the base at it. False, nothing changed, where
// the memory cannot be had.
template <typename First> bool make_chain(Device *device, int w, int h, First &&first) {
    const size_t texels = mipmap_chain_texels(w, h);
    if (texels > device->tex_chain_texels) {
        if (texels > SIZE_MAX / sizeof(uint32_t)) return false;
        void *grown = std::malloc(texels * sizeof(uint32_t));
        if (!grown) return false;
        std::free(device->tex_chain);
        device->tex_chain = static_cast<uint32_t *>(grown);
        device->tex_chain_texels = texels;
    }
    const int count = mipmap_level_count(w, h);
    uint32_t *out = device->tex_chain;
    for (int level = 1; level < count; level++) {
        if (level == 1)
            first(out);
        else
            mipmap_reduce(device->tex_levels[level - 1].texels, 4 * w, w, h, out);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        device->tex_levels[level] = {out, w, w, h};
        out += static_cast<size_t>(w) * static_cast<size_t>(h);
    }
    device->tex_level_count = count;
    return true;
}

bool filter_mipmapped(int filter) {
    return filter >= FILTER_NEAREST_MIPMAP_NEAREST && filter <= FILTER_BILINEAR_MIPMAP_LINEAR;
}

// Binds the base level (already checked by texture_fits) with no levels below it.
void bind_base(Device *device, const void *bits, int pitch, int w, int h) {
    const char *base = static_cast<const char *>(bits);
    for (int y = 0; y < h; y++) {
        // Texels are only read; the row table is shared with the device's own default texture.
        device->texel_rows[y] = reinterpret_cast<uint32_t *>(
            const_cast<char *>(base + static_cast<ptrdiff_t>(y) * pitch));
    }
    device->tex_width = w;
    device->tex_height = h;
    device->tex_max_u = static_cast<float>(w - 1);
    device->tex_max_v = static_cast<float>(h - 1);
    record_texel_layout(device, base, pitch, w, h);
    device->tex_levels[0] = {nullptr, 0, w, h};
    device->tex_level_count = 1;
}

// Whether a caller's level below the base can be read as TexelLevel: the size its place in the
// chain gives, texels at a word's alignment, rows a whole number of words apart and reachable,
// and every index within int32.
bool level_fits(const TextureLevel *level, int w, int h) {
    if (!level->bits || level->width != w || level->height != h) return false;
    if (reinterpret_cast<uintptr_t>(level->bits) % alignof(uint32_t) != 0) return false;
    if (h == 1) return true;
    if (level->pitch % 4 != 0 || std::abs(int64_t{level->pitch}) < 4 * int64_t{w}) return false;
    const int64_t furthest = std::abs(int64_t{level->pitch} / 4) * (h - 1) + (w - 1);
    return furthest <= INT32_MAX && rows_addressable(w, h, level->pitch);
}

} // namespace

bool device_set_texture(Device *device, const void *bits, int pitch, int w, int h) {
    if (!texture_fits(bits, pitch, w, h)) return false;
    if (filter_mipmapped(device->minify) &&
        !make_chain(device, w, h, [&](uint32_t *out) { mipmap_reduce(bits, pitch, w, h, out); }))
        return false;
    const int levels = device->tex_level_count;
    bind_base(device, bits, pitch, w, h);
    device->tex_level_count = filter_mipmapped(device->minify) ? levels : 1;
    device->tex_levels_given = false;
    return true;
}

bool device_set_texture_levels(Device *device, const TextureLevel *levels, int count) {
    if (!levels) return false;
    const TextureLevel *base = &levels[0];
    if (!texture_fits(base->bits, base->pitch, base->width, base->height)) return false;
    if (count < 1 || count > mipmap_level_count(base->width, base->height)) return false;
    int w = base->width, h = base->height;
    for (int i = 1; i < count; i++) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        if (!level_fits(&levels[i], w, h)) return false;
    }
    bind_base(device, base->bits, base->pitch, base->width, base->height);
    for (int i = 1; i < count; i++) {
        const TextureLevel *level = &levels[i];
        device->tex_levels[i] = {static_cast<const uint32_t *>(level->bits),
                                 level->height > 1 ? level->pitch / 4 : 0, level->width,
                                 level->height};
    }
    device->tex_level_count = count;
    device->tex_levels_given = true;
    return true;
}

bool device_set_wrap(Device *device, int u, int v) {
    const auto known = [](int wrap) {
        return wrap == WRAP_CLAMP || wrap == WRAP_REPEAT || wrap == WRAP_MIRROR;
    };
    if (!known(u) || !known(v)) return false;
    device->wrap_u = u;
    device->wrap_v = v;
    return true;
}

bool device_set_filter(Device *device, int magnify, int minify) {
    if (magnify != FILTER_NEAREST && magnify != FILTER_BILINEAR) return false;
    if (minify != FILTER_NEAREST && minify != FILTER_BILINEAR && !filter_mipmapped(minify))
        return false;
    // A texture bound by device_set_texture gets its chain when a mipmapped filter first needs it.
    if (filter_mipmapped(minify) && !device->tex_levels_given && device->tex_level_count == 1 &&
        mipmap_level_count(device->tex_width, device->tex_height) > 1) {
        const int w = device->tex_width, h = device->tex_height;
        const auto first = [&](uint32_t *out) { mipmap_reduce_rows(device->texel_rows, w, h, out); };
        if (!make_chain(device, w, h, first)) return false;
    }
    device->magnify = magnify;
    device->minify = minify;
    return true;
}

uint32_t device_sample(const Device *device, float u, float v) {
    if (texel_sampler_plain(device)) return texel_sample_plain(device, u, v);
    return texel_sample(device, u, v, device->magnify);
}

} // namespace orrelin
