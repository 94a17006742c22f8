#include "raster/fill_plan.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "raster/device_threads.h"
#include "raster/fill.h"
#include "raster/row_claims.h"
#include "raster/scanline_walk.h"
#include "raster/span_kernels.h"
#include "raster/trapezoid_fill.h"
#include "raster/trapezoid_rows.h"

namespace orrelin {

namespace {

// The bound texture as the kernels read it, as device_set_texture recorded it.
TexelSource bound_texels(const Device *device) {
    return {device->tex_base, device->tex_pitch, device->texel_rows, device->tex_max_u,
            device->tex_max_v};
}

// Rows a thread takes at a time, from its own band of the device first (see RowClaims).
constexpr int claim_rows = 8;

// One trapezoid on the rows among rows[0] .. rows[1] - 1.
void fill_sides(Device *device, const FillWay *way, const TrapezoidSides *sides,
                const int rows[2]) {
    const int mode = device->mode;
    if (way->kernels == nullptr) {
        Trapezoid trap;
        trap.top = sides->top;
        trap.bottom = sides->bottom;
        trap.left.from = *sides->left_from;
        trap.left.to = *sides->left_to;
        trap.right.from = *sides->right_from;
        trap.right.to = *sides->right_to;
        scanline_walk_trapezoid(device, &trap, rows);
    } else if (mode & MODE_TEXTURE) {
        trapezoid_fill_texture(device, sides, rows, way->kernels, &way->texels);
    } else if (mode & MODE_COLOR) {
        trapezoid_fill_color(device, sides, rows, way->kernels);
    } else {
        trapezoid_fill_depth(device, sides, rows);
    }
}

// count trapezoids drawn with the same texture.
struct FillJob {
    Device *device;
    const Trapezoid *traps;
    int count;
    FillWay way;
};

// Every trapezoid of the job on the rows among rows[0] .. rows[1] - 1, in the job's order, so a
// row sees the trapezoids in the order they were given, whichever thread draws it.
void fill_rows(const FillJob *job, const int rows[2]) {
    for (int i = 0; i < job->count; i++) {
        const Trapezoid *trap = &job->traps[i];
        if (job->way.kernels == nullptr) {
            scanline_walk_trapezoid(job->device, trap, rows);
        } else {
            const TrapezoidSides sides = trapezoid_sides(trap);
            fill_sides(job->device, &job->way, &sides, rows);
        }
    }
}

// A job split among the device's threads, claim_rows rows at a time (the claims are made only
// for a split: they span many cache lines).
struct SplitJob {
    FillJob fill;
    RowClaims claims;
};

// One thread's part of the job: claim_rows rows at a time until none are left.
void fill_part(void *context) {
    SplitJob *job = static_cast<SplitJob *>(context);
    const int slot = device_threads_slot();
    int rows[2];
    while (row_claims_take(&job->claims, slot, rows)) fill_rows(&job->fill, rows);
}

// Where an edge is at row centre y, for the estimate of a trapezoid's work only.
float edge_x(const Edge *e, float y) {
    const float dy = e->to.pos.y - e->from.pos.y;
    const float t = dy != 0.0f ? (y - e->from.pos.y) / dy : 0.0f;
    return e->from.pos.x + (e->to.pos.x - e->from.pos.x) * t;
}

// The rows of all the job's trapezoids, rows_out[0] .. rows_out[1] - 1, and how many threads to
// share them among (device_threads_for): a bound on their pixels counts each row as wide as the
// trapezoid's wider end, at most the device's width.
int fill_plan(const FillJob *job, int rows_out[2]) {
    Device *device = job->device;
    int first_all = device->height, end_all = 0, rows = 0;
    int64_t pixels = 0;
    for (int i = 0; i < job->count; i++) {
        const Trapezoid *trap = &job->traps[i];
        int first, end;
        trapezoid_rows(device, trap, &first, &end);
        if (end <= first) continue;
        first_all = first < first_all ? first : first_all;
        end_all = end > end_all ? end : end_all;
        const float top = static_cast<float>(first) + 0.5f, bottom = static_cast<float>(end) - 0.5f;
        const float top_width = std::fabs(edge_x(&trap->right, top) - edge_x(&trap->left, top));
        const float bottom_width =
            std::fabs(edge_x(&trap->right, bottom) - edge_x(&trap->left, bottom));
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

void fill_plan_trapezoids(Device *device, const Trapezoid *traps, int count) {
    const FillJob job{device, traps, count, fill_way(device)};
    int span[2] = {0, 0};
    const int parts = device->threads ? fill_plan(&job, span) : 1;
    if (parts <= 1) {
        const int rows[2] = {0, device->height};
        fill_rows(&job, rows);
        return;
    }
    // The threads the work is shared among draw the rows of their own bands first.
    SplitJob split{job, {}};
    const int threads = device_threads_count(device->threads);
    row_claims_init(&split.claims, threads, device->height, span[0], span[1], claim_rows);
    device_threads_run(device->threads, parts, fill_part, &split);
}

bool fill_may_split(const Device *device, float top, float bottom) {
    if (device->threads == nullptr) return false;
    int first, end;
    trapezoid_rows_between(device, top, bottom, &first, &end);
    return end - first > 1 && device_threads_worth(device->threads, end - first, INT64_MAX) > 1;
}

FillWay fill_way(const Device *device) {
    FillWay way{span_kernels_for(device->fill), {}};
    if (way.kernels && (device->mode & MODE_TEXTURE)) way.texels = bound_texels(device);
    return way;
}

void fill_sides_rows(Device *device, const FillWay *way, const TrapezoidSides *sides, int count,
                     const int rows[2]) {
    for (int i = 0; i < count; i++) fill_sides(device, way, &sides[i], rows);
}

void device_fill_trapezoid(Device *device, Trapezoid *trap) {
    fill_plan_trapezoids(device, trap, 1);
    // The sides' cur fields end as the per-row walk leaves them: at the last row filled.
    int first, end;
    trapezoid_rows(device, trap, &first, &end);
    if (end > first) trapezoid_edges_at(trap, static_cast<float>(end - 1) + 0.5f);
}

} // namespace orrelin
