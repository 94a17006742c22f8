// The fill's plan: the way a device fills, and each fill on the caller's thread or shared out.
#include "raster/stages/fill_plan.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "raster/kernels/span_kernels.h"
#include "raster/stages/coverage.h"
#include "raster/stages/pixel.h"
#include "raster/stages/scanline_walk.h"
#include "raster/stages/texel_sample.h"
#include "raster/stages/trapezoid_fill.h"
#include "raster/threads/device_threads.h"
#include "raster/threads/row_claims.h"

namespace orrelin {

namespace {

// The bound texture as the kernels read it, as device_set_texture recorded it.
TexelSource bound_texels(const Device *device) {
    return {device->tex_base, device->tex_pitch, device->texel_rows, device->tex_max_u,
            device->tex_max_v};
}

// Whether every texel the sampler can read is at an int32 index from its level's first texel,
// the base being one array: then the kernels may gather them.
bool levels_flat(const Device *device) {
    if (device->tex_base == nullptr) return false;
    if (device->minify <= FILTER_BILINEAR) return true;
    for (int k = 1; k < device->tex_level_count; k++) {
        const TexelLevel *level = &device->tex_levels[k];
        const int64_t pitch = level->pitch < 0 ? -int64_t{level->pitch} : level->pitch;
        if ((level->height - 1) * pitch + level->width > INT32_MAX) return false;
    }
    return true;
}

// Rows a thread takes at a time, from its own band of the device first (see RowClaims).
constexpr int claim_rows = 8;

// One trapezoid on the rows among rows[0] .. rows[1] - 1.
void fill_sides(Device *device, const FillWay *way, const TrapezoidSides *sides,
                const int rows[2]) {
    const int mode = device->mode;
    if (way->kernels == nullptr) {
        scanline_walk_trapezoid(device, sides, rows);
    } else if (mode & MODE_TEXTURE) {
        trapezoid_fill_texture(device, sides, rows, way->kernels, &way->texels);
    } else if (mode & MODE_COLOR) {
        trapezoid_fill_color(device, sides, rows, way->kernels);
    } else {
        trapezoid_fill_depth(device, sides, rows);
    }
}

// Every trapezoid on the rows among rows[0] .. rows[1] - 1, in order, so a row sees the
// trapezoids in the order they were given, whichever thread draws it.
void fill_rows(Device *device, const FillWay *way, const TrapezoidSides *sides, int count,
               const int rows[2]) {
    for (int i = 0; i < count; i++) fill_sides(device, way, &sides[i], rows);
}

// The same for a way that samples a texture (way->sampled): the short spans' texels wait in
// kept, the scope's queue, or else in one of the fill's own, emptied here.
void fill_rows_sampled(Device *device, const FillWay *way, const TrapezoidSides *sides, int count,
                       const int rows[2], SampledPixels *kept) {
    SampledPixels own;
    SampledPixels *queue = kept ? kept : &own;
    if (!kept) own.count = 0;
    for (int i = 0; i < count; i++)
        trapezoid_fill_sampled(device, &sides[i], rows, way->kernels, &way->sampler, queue);
    if (!kept) trapezoid_fill_sampled_end(way->kernels, &way->sampler, &own);
}

// A fill shared among the device's threads, claim_rows rows at a time (the claims are made only
// for a split: they span many cache lines).
struct SplitJob {
    Device *device;
    const TrapezoidSides *sides;
    int count;
    const FillWay *way;
    bool sampled; // the way samples a texture (fill_rows_sampled)
    RowClaims claims;
};

// One thread's part of the job: claim_rows rows at a time until none are left.
void fill_part(void *context) {
    SplitJob *job = static_cast<SplitJob *>(context);
    const int slot = device_threads_slot();
    int rows[2];
    while (row_claims_take(&job->claims, slot, rows))
        if (job->sampled)
            fill_rows_sampled(job->device, job->way, job->sides, job->count, rows, nullptr);
        else
            fill_rows(job->device, job->way, job->sides, job->count, rows);
}

// Where the side from .. to is at row centre y, for the estimate of a trapezoid's work only.
float side_x(const Vertex *from, const Vertex *to, float y) {
    const float dy = to->pos.y - from->pos.y;
    const float t = dy != 0.0f ? (y - from->pos.y) / dy : 0.0f;
    return from->pos.x + (to->pos.x - from->pos.x) * t;
}

// How many threads to share the trapezoids among (device_threads_for), and their rows,
// rows_out[0] .. rows_out[1] - 1: a bound on their pixels counts each row as wide as the
// trapezoid's wider end, at most the device's width. A fill of too few rows for two threads is
// passed before the estimate.
int fill_threads(Device *device, const TrapezoidSides *sides, int count, int rows_out[2]) {
    int first_all = device->height, end_all = 0;
    for (int i = 0; i < count; i++) {
        int first, end;
        coverage_rows(device, sides[i].top, sides[i].bottom, &first, &end);
        first_all = first < first_all ? first : first_all;
        end_all = end > end_all ? end : end_all;
    }
    if (device_threads_worth(device->threads, end_all - first_all, INT64_MAX) <= 1) return 1;
    int rows = 0;
    int64_t pixels = 0;
    for (int i = 0; i < count; i++) {
        const TrapezoidSides *s = &sides[i];
        int first, end;
        coverage_rows(device, s->top, s->bottom, &first, &end);
        if (end <= first) continue;
        const float top = static_cast<float>(first) + 0.5f, bottom = static_cast<float>(end) - 0.5f;
        const float top_width = std::fabs(side_x(s->right_from, s->right_to, top) -
                                          side_x(s->left_from, s->left_to, top));
        const float bottom_width = std::fabs(side_x(s->right_from, s->right_to, bottom) -
                                             side_x(s->left_from, s->left_to, bottom));
        const float widest = top_width > bottom_width ? top_width : bottom_width;
        // NaN and anything wider than the device count as the device's width.
        const int64_t width = widest < static_cast<float>(device->width)
                                  ? static_cast<int64_t>(widest) + 1
                                  : int64_t{device->width};
        rows += end - first;
        pixels += width * (end - first);
    }
    rows_out[0] = first_all;
    rows_out[1] = end_all;
    return device_threads_for(device->threads, rows, pixels);
}

} // namespace

FillWay fill_way(const Device *device) {
    FillWay way{span_kernels_for(device->fill), {}, false, {}};
    // The alpha test and blending take the row walk.
    if (pixel_alpha_on(device)) way.kernels = nullptr;
    if (way.kernels && (device->mode & MODE_TEXTURE)) {
        // The default sampler has kernels of its own; every other goes through the sampled ones,
        // which follow texel_sample_at, so every path draws its bits.
        if (texel_sampler_plain(device)) {
            way.texels = bound_texels(device);
        } else {
            way.sampled = true;
            way.sampler = {device, levels_flat(device), (device->mode & MODE_MODULATE) != 0,
                           {0, 0, 0}};
        }
    }
    return way;
}

void draw_scope_queue(DrawScope *scope, const Device *device, SampledPixels *queue) {
    if (scope->way.sampled && (device->mode & MODE_TEXTURE) && !(device->mode & MODE_WIREFRAME)) {
        queue->count = 0;
        scope->queue = queue;
    }
}

void draw_scope_end(const DrawScope *scope) {
    if (scope->queue)
        trapezoid_fill_sampled_end(scope->way.kernels, &scope->way.sampler, scope->queue);
}

void fill_trapezoids(Device *device, const TrapezoidSides *sides, int count,
                     const DrawScope *scope) {
    if (count <= 0) return;
    int span[2] = {0, 0};
    const int parts =
        scope->split && device->threads ? fill_threads(device, sides, count, span) : 1;
    const bool sampled = scope->way.sampled;
    if (parts <= 1) {
        if (sampled)
            fill_rows_sampled(device, &scope->way, sides, count, scope->rows, scope->queue);
        else
            fill_rows(device, &scope->way, sides, count, scope->rows);
        return;
    }
    // The threads may write any pixel: what waits for the caller's thread is written first.
    draw_scope_end(scope);
    // The threads the work is shared among draw the rows of their own bands first.
    SplitJob job{device, sides, count, &scope->way, sampled, {}};
    const int threads = device_threads_count(device->threads);
    row_claims_init(&job.claims, threads, device->height, span[0], span[1], claim_rows);
    device_threads_run(device->threads, parts, fill_part, &job);
}

} // namespace orrelin
