// A mesh drawn in bands of rows on the device's threads: its triangles binned by band, then each
// band drawn by one thread.
#include "raster/threads/mesh_bands.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "math/convert.h"
#include "raster/stages/fill_plan.h"
#include "raster/stages/triangle_draw.h"
#include "raster/threads/device_threads.h"

namespace orrelin {

namespace {

// Triangles binned by one thread at a time: consecutive triangles of a mesh mostly lie close
// together, so a chunk's bins reach few bands and a band passes most chunks at a glance.
constexpr int chunk_triangles = 512;

// Bands per drawing thread: several, so that a thread whose bands are quick takes another's.
constexpr int bands_per_thread = 4;

// The fewest rows in a band: a band of very few rows would set its triangles up for little.
constexpr int min_band_rows = 8;

// The bands the bins of one chunk reach, first > last when none, and about the pixels its
// triangles cover.
struct ChunkSummary {
    int count;
    int first_band, last_band;
    float pixels;
};

int chunk_count(int triangle_count) {
    return triangle_count / chunk_triangles + (triangle_count % chunk_triangles != 0);
}

struct BandJob {
    Device *device;
    const Vertex *vertices;
    const Corner *corners;
    const int *indices;
    int triangle_count;
    MeshBin *bins;           // chunk c's bins start at c * chunk_triangles
    ChunkSummary *summaries; // one per chunk
    int chunks;
    int band_rows;
    int bands;
    FillWay way;
    bool count_pixels; // whether the summaries add up the pixels their triangles cover
    std::atomic<int> next_chunk;
    std::atomic<int> next_band;
};

// The rows a triangle inside the view volume may write, as bands: its fill keeps to the rows
// between its corners' row centres, its lines to the rows of their truncated ends and the one
// past an exact diagonal's end. False when none of them lies on the device.
bool bands_of(const BandJob *job, const Corner *a, const Corner *b, const Corner *c, int *first,
              int *last) {
    const float ya = a->screen.pos.y, yb = b->screen.pos.y, yc = c->screen.pos.y;
    const float low = ya < yb ? (ya < yc ? ya : yc) : (yb < yc ? yb : yc);
    const float high = ya > yb ? (ya > yc ? ya : yc) : (yb > yc ? yb : yc);
    const int64_t top = int64_t{trunc_to_int(low)} - 1, bottom = int64_t{trunc_to_int(high)} + 1;
    const int height = job->device->height;
    if (bottom < 0 || top >= height) return false;
    *first = top < 0 ? 0 : static_cast<int>(top / job->band_rows);
    *last = static_cast<int>((bottom < height ? bottom : height - 1) / job->band_rows);
    return true;
}

// About the pixels a triangle inside the view volume covers, to judge how many threads its mesh
// is worth: half its bounding box within the device.
float pixels_of(const Device *device, const Corner *a, const Corner *b, const Corner *c) {
    const float xa = a->screen.pos.x, xb = b->screen.pos.x, xc = c->screen.pos.x;
    const float ya = a->screen.pos.y, yb = b->screen.pos.y, yc = c->screen.pos.y;
    float left = xa < xb ? (xa < xc ? xa : xc) : (xb < xc ? xb : xc);
    float right = xa > xb ? (xa > xc ? xa : xc) : (xb > xc ? xb : xc);
    float top = ya < yb ? (ya < yc ? ya : yc) : (yb < yc ? yb : yc);
    float bottom = ya > yb ? (ya > yc ? ya : yc) : (yb > yc ? yb : yc);
    left = left > 0.0f ? left : 0.0f;
    top = top > 0.0f ? top : 0.0f;
    right = right < static_cast<float>(device->width) ? right : static_cast<float>(device->width);
    bottom =
        bottom < static_cast<float>(device->height) ? bottom : static_cast<float>(device->height);
    return right > left && bottom > top ? 0.5f * (right - left) * (bottom - top) : 0.0f;
}

void bin_chunk(BandJob *job, int chunk) {
    const Device *device = job->device;
    const int begin = chunk * chunk_triangles;
    const int end = job->triangle_count - begin > chunk_triangles ? begin + chunk_triangles
                                                                  : job->triangle_count;
    MeshBin *out = job->bins + begin;
    ChunkSummary summary{0, job->bands, -1, 0.0f};
    for (int t = begin; t < end; t++) {
        const int *i = job->indices + 3 * t;
        const Corner *a = &job->corners[i[0]], *b = &job->corners[i[1]], *c = &job->corners[i[2]];
        if (corners_fate(device, a, b, c) == TRIANGLE_DROPPED) continue;
        int first = 0, last = job->bands - 1;
        // A triangle to be cut may reach any row.
        if ((a->flags | b->flags | c->flags) == 0) {
            if (!bands_of(job, a, b, c, &first, &last)) continue;
            if (job->count_pixels) summary.pixels += pixels_of(device, a, b, c);
        }
        out[summary.count++] = {t, static_cast<uint16_t>(first), static_cast<uint16_t>(last)};
        summary.first_band = first < summary.first_band ? first : summary.first_band;
        summary.last_band = last > summary.last_band ? last : summary.last_band;
    }
    job->summaries[chunk] = summary;
}

void bin_chunks(void *context) {
    BandJob *job = static_cast<BandJob *>(context);
    for (;;) {
        const int chunk = job->next_chunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= job->chunks) return;
        bin_chunk(job, chunk);
    }
}

void draw_band(BandJob *job, int band) {
    Device *device = job->device;
    const int first = band * job->band_rows;
    const int end =
        device->height - first > job->band_rows ? first + job->band_rows : device->height;
    DrawScope scope{{first, end}, false, job->way};
    SampledPixels queue;
    draw_scope_queue(&scope, device, &queue);
    for (int chunk = 0; chunk < job->chunks; chunk++) {
        const ChunkSummary *s = &job->summaries[chunk];
        if (band < s->first_band || band > s->last_band) continue;
        const MeshBin *bin = job->bins + chunk * chunk_triangles;
        for (const MeshBin *end = bin + s->count; bin != end; bin++)
            if (band >= bin->first_band && band <= bin->last_band) {
                const int *t = job->indices + 3 * bin->triangle;
                triangle_draw_corners(device, &job->vertices[t[0]], &job->vertices[t[1]],
                                      &job->vertices[t[2]], &job->corners[t[0]],
                                      &job->corners[t[1]], &job->corners[t[2]], &scope);
            }
    }
    draw_scope_end(&scope);
}

void draw_bands(void *context) {
    BandJob *job = static_cast<BandJob *>(context);
    for (;;) {
        const int band = job->next_band.fetch_add(1, std::memory_order_relaxed);
        if (band >= job->bands) return;
        draw_band(job, band);
    }
}

} // namespace

size_t mesh_bands_bytes(int triangle_count) {
    if (triangle_count < 0) return 0;
    const size_t chunks = static_cast<size_t>(chunk_count(triangle_count));
    const size_t bins = static_cast<size_t>(triangle_count);
    if (bins > (SIZE_MAX - chunks * sizeof(ChunkSummary)) / sizeof(MeshBin)) return 0;
    return bins * sizeof(MeshBin) + chunks * sizeof(ChunkSummary);
}

bool mesh_bands_draw(Device *device, const Vertex *vertices, const Corner *corners,
                     const int *indices, int triangle_count, int threads) {
    // The bands are cut for all of the device's threads, whichever draw them.
    const int all = device_threads_count(device->threads);
    const int height = device->height;
    int band_rows = height / (bands_per_thread * all);
    band_rows = band_rows > min_band_rows ? band_rows : min_band_rows;
    // Band numbers are kept in 16 bits.
    if (height / band_rows >= UINT16_MAX) band_rows = height / (UINT16_MAX - 1) + 1;
    const int bands = height / band_rows + (height % band_rows != 0);
    MeshBin *bins = device->mesh_bins;
    // The pixels can only add threads where the triangles alone do not wake them all.
    const bool count_pixels =
        device_threads_worth(device->threads, height,
                             int64_t{triangle_count} * triangle_work / wake_factor) < all;
    BandJob job{device,
                vertices,
                corners,
                indices,
                triangle_count,
                bins,
                reinterpret_cast<ChunkSummary *>(bins + triangle_count),
                chunk_count(triangle_count),
                band_rows,
                bands,
                fill_way(device),
                count_pixels,
                {0},
                {0}};
    device_threads_run(device->threads, threads, bin_chunks, &job);

    int64_t binned = 0;
    double pixels = 0.0;
    for (int chunk = 0; chunk < job.chunks; chunk++) {
        binned += job.summaries[chunk].count;
        pixels += job.summaries[chunk].pixels;
    }
    const int64_t covered = static_cast<int64_t>(pixels);
    const int64_t work = binned * triangle_work > covered ? binned * triangle_work : covered;
    const int drawing = device_threads_for(device->threads, height, work);
    if (drawing <= 1) return false;
    device_threads_run(device->threads, drawing, draw_bands, &job);
    return true;
}

} // namespace orrelin
