// Mipmap chains by the integer box filter.
#include "raster/mipmap.h"

namespace orrelin {

// Halves both sides until each is 1; a side already at 1 stays there while the other shrinks. 5 x
// 2 goes to 2 x 1, then 1 x 1: 3 levels.
int mipmap_level_count(int w, int h) {
    if (w < 1 || h < 1) return 0;
    int levels = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        levels++;
    }
    return levels;
}

size_t mipmap_chain_texels(int w, int h) {
    if (w < 1 || h < 1) return 0;
    size_t texels = 0;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        // Added after the halving, so the base is left out: 4 x 2 gives 2 + 1 = 3. The casts keep
        // the product out of int.
        texels += static_cast<size_t>(w) * static_cast<size_t>(h);
    }
    return texels;
}

namespace {

// The box filter over any level whose row y is row(y).
template <typename Row> void reduce(Row &&row, int w, int h, uint32_t *out) {
    const int out_w = w > 1 ? w / 2 : 1, out_h = h > 1 ? h / 2 : 1;
    for (int y = 0; y < out_h; y++) {
        const uint32_t *top = row(2 * y);
        // Only h == 1 takes the fallback, reading row 0 twice; for larger h, 2 * y + 1 stays below
        // h.
        const uint32_t *bottom = row(2 * y + 1 < h ? 2 * y + 1 : h - 1);
        for (int x = 0; x < out_w; x++) {
            const int x0 = 2 * x, x1 = 2 * x + 1 < w ? 2 * x + 1 : w - 1;
            const uint32_t a = top[x0], b = top[x1], c = bottom[x0], d = bottom[x1];
            uint32_t texel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sum = ((a >> shift) & 255u) + ((b >> shift) & 255u) +
                                     ((c >> shift) & 255u) + ((d >> shift) & 255u);
                // The sum is at most 1020, and (1020 + 2) >> 2 is 255, so no channel carries into
                // the next.
                texel |= ((sum + 2u) >> 2) << shift;
            }
            out[static_cast<size_t>(y) * static_cast<size_t>(out_w) + static_cast<size_t>(x)] =
                texel;
        }
    }
}

} // namespace

void mipmap_reduce(const void *bits, int pitch, int w, int h, uint32_t *out) {
    const char *base = static_cast<const char *>(bits);
    reduce(
        [&](int y) {
            // The pitch counts bytes, hence the char base; widening y first keeps the offset from
            // overflowing int.
            return reinterpret_cast<const uint32_t *>(base + static_cast<ptrdiff_t>(y) * pitch);
        },
        w, h, out);
}

void mipmap_reduce_rows(const uint32_t *const *rows, int w, int h, uint32_t *out) {
    reduce([&](int y) { return rows[y]; }, w, h, out);
}

} // namespace orrelin
