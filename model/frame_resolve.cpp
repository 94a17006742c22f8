#include "model/frame_resolve.h"

#include "model/model_view.h"

namespace orrelin {

namespace {

void resolve_opaque(const Device *samples, int n, Device *out) {
    const uint32_t count = static_cast<uint32_t>(n * n), half = count / 2;
    for (int y = 0; y < out->height; y++) {
        uint32_t *row = out->frame_rows[y];
        for (int x = 0; x < out->width; x++) {
            uint32_t r = 0, g = 0, b = 0;
            for (int sy = 0; sy < n; sy++) {
                const uint32_t *block = samples->frame_rows[y * n + sy] + x * n;
                for (int sx = 0; sx < n; sx++) {
                    const uint32_t p = block[sx];
                    r += (p >> 16) & 0xff;
                    g += (p >> 8) & 0xff;
                    b += p & 0xff;
                }
            }
            row[x] = ((r + half) / count) << 16 | ((g + half) / count) << 8 | (b + half) / count;
        }
    }
}

void resolve_transparent(const Device *samples, int n, Device *out) {
    const uint32_t count = static_cast<uint32_t>(n * n), half = count / 2;
    for (int y = 0; y < out->height; y++) {
        uint32_t *row = out->frame_rows[y];
        for (int x = 0; x < out->width; x++) {
            uint32_t r = 0, g = 0, b = 0, drawn = 0;
            for (int sy = 0; sy < n; sy++) {
                const uint32_t *block = samples->frame_rows[y * n + sy] + x * n;
                const float *depth = samples->depth_rows[y * n + sy] + x * n;
                for (int sx = 0; sx < n; sx++) {
                    const uint32_t p = block[sx];
                    if (depth[sx] == 0.0f && p == MODEL_CLEAR_NONE) continue;
                    r += (p >> 16) & 0xff;
                    g += (p >> 8) & 0xff;
                    b += p & 0xff;
                    drawn++;
                }
            }
            if (drawn == 0) {
                row[x] = 0;
                continue;
            }
            const uint32_t d = drawn / 2;
            const uint32_t alpha = (255 * drawn + half) / count;
            row[x] = alpha << 24 | ((r + d) / drawn) << 16 | ((g + d) / drawn) << 8 |
                     (b + d) / drawn;
        }
    }
}

} // namespace

void frame_resolve(const Device *samples, int n, bool transparent, Device *out) {
    if (transparent)
        resolve_transparent(samples, n, out);
    else if (n > 1 || samples != out)
        resolve_opaque(samples, n, out);
}

} // namespace orrelin
