/*
 * Averages n x n blocks of samples into output pixels, with the rows shared among threads.
 * frame_resolve fills one ResolveJob, and each thread running resolve_pieces claims rows from its
 * counter until none are left; resolve_rows then picks the opaque or the transparent loop. That
 * counter is the only part of the job that changes during the work, and no two pieces write the
 * same output row.
 */
#include "model/frame_resolve.h"

#include <atomic>

#include "model/model_view.h"
#include "raster/threads/device_threads.h"

namespace orrelin {

namespace {

// Output rows are shared among the samples device's drawing threads a few at a time; each pixel
// is computed alone, so every split gives the same bits.
constexpr int rows_a_piece = 8;

// Lives on frame_resolve's stack, so no thread may touch it once that function returns.
struct ResolveJob {
    const Device *samples;
    Device *out;
    int n;
    bool transparent;
    std::atomic<int> next{0};
};

// The n x n block's sum, red and blue packed apart in one word (at most 16 x 255 each, which
// fits 16 bits) and green in another, written to r, g, b. N fixed, so the loops unroll.
template <int N> void resolve_opaque_rows(const Device *samples, Device *out, int first, int end) {
    // Adding half before dividing rounds to nearest: with N 2, a sum of 510 gives (510 + 2) / 4 =
    // 128.
    constexpr uint32_t count = N * N, half = count / 2;
    for (int y = first; y < end; y++) {
        uint32_t *row = out->frame_rows[y];
        const uint32_t *lines[N];
        for (int sy = 0; sy < N; sy++) lines[sy] = samples->frame_rows[y * N + sy];
        for (int x = 0; x < out->width; x++) {
            uint32_t rb = 0, g = 0;
            for (int sy = 0; sy < N; sy++)
                for (int sx = 0; sx < N; sx++) {
                    const uint32_t p = lines[sy][x * N + sx];
                    rb += p & 0x00ff00ffu;
                    g += p & 0x0000ff00u;
                }
            const uint32_t r = rb >> 16, b = rb & 0xffffu;
            g >>= 8;
            row[x] = ((r + half) / count) << 16 | ((g + half) / count) << 8 | (b + half) / count;
        }
    }
}

void resolve_transparent_rows(const Device *samples, int n, Device *out, int first, int end) {
    const uint32_t count = static_cast<uint32_t>(n * n), half = count / 2;
    const uint32_t clear = samples->background;
    for (int y = first; y < end; y++) {
        uint32_t *row = out->frame_rows[y];
        for (int x = 0; x < out->width; x++) {
            // With n at most 4 a channel sums to at most 16 x 255 x 255 = 1040400, far inside 32
            // bits.
            uint32_t r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < n; sy++) {
                const uint32_t *block = samples->frame_rows[y * n + sy] + x * n;
                const float *depth = samples->depth_rows[y * n + sy] + x * n;
                for (int sx = 0; sx < n; sx++) {
                    const uint32_t p = block[sx];
                    uint32_t a = 255;
                    if (depth[sx] == 0.0f) {
                        // An empty sample adds neither colour nor cover, yet still counts in
                        // alpha's divisor.
                        if (p == clear) continue;
                        a = p >> 24 ? p >> 24 : 255;
                    }
                    // An opaque sample's colour counts 255 times, a blended one's (already
                    // times its cover) 255 times over its cover's share.
                    r += ((p >> 16) & 0xff) * 255;
                    g += ((p >> 8) & 0xff) * 255;
                    b += (p & 0xff) * 255;
                    cover += a;
                }
            }
            // Also keeps the divisions by cover below from dividing by zero.
            if (cover == 0) {
                row[x] = 0;
                continue;
            }
            // One opaque sample of red 200 and three empty ones, n 2: red is (51000 + 127) / 255 =
            // 200, undimmed, and alpha (255 + 2) / 4 = 64.
            const uint32_t d = cover / 2;
            const uint32_t alpha = (cover + half) / count;
            const auto straight = [&](uint32_t sum) {
                const uint32_t c = (sum + d) / cover;
                // A blended colour byte above its own cover gives more than 255, which would spill
                // into the channel above it in the word.
                return c < 255 ? c : 255;
            };
            row[x] = alpha << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
        }
    }
}

void resolve_rows(const ResolveJob *job, int first, int end) {
    if (job->transparent) {
        resolve_transparent_rows(job->samples, job->n, job->out, first, end);
        return;
    }
    switch (job->n) {
    case 1:
        resolve_opaque_rows<1>(job->samples, job->out, first, end);
        return;
    case 2:
        resolve_opaque_rows<2>(job->samples, job->out, first, end);
        return;
    case 3:
        resolve_opaque_rows<3>(job->samples, job->out, first, end);
        return;
    // Takes n 4; a larger FRAME_MAX_SAMPLES needs its own case here.
    default:
        resolve_opaque_rows<4>(job->samples, job->out, first, end);
    }
}

void resolve_pieces(void *context) {
    ResolveJob *job = static_cast<ResolveJob *>(context);
    const int height = job->out->height;
    for (;;) {
        // Relaxed order is enough, as the addition alone hands out each range once and no piece
        // needs another's result. Height 20 gives 0..8, 8..16 and 16..20; a claim of 24 ends the
        // loop.
        const int first = job->next.fetch_add(rows_a_piece, std::memory_order_relaxed);
        if (first >= height) return;
        resolve_rows(job, first, first + rows_a_piece < height ? first + rows_a_piece : height);
    }
}

} // namespace

void frame_resolve(const Device *samples, int n, bool transparent, Device *out) {
    // Only the opaque copy onto itself can be skipped: a transparent frame still has its colours
    // and alpha rewritten. That works in place because with n 1 each pixel is read before it is
    // written, and no other pixel reads it.
    if (!transparent && n == 1 && samples == out) return;
    ResolveJob job;
    job.samples = samples;
    job.out = out;
    job.n = n;
    job.transparent = transparent;
    DeviceThreads *threads = samples->threads;
    if (threads && out->height >= 2 * rows_a_piece)
        device_threads_run(threads, device_threads_count(threads), resolve_pieces, &job);
    else
        resolve_pieces(&job);
}

} // namespace orrelin
