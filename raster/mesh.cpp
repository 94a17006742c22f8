// device_draw_mesh: the checks, the room for corners and bins, the corners made once per vertex,
// then the triangles in bands on threads or one by one.
#include "raster/mesh.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raster/stages/corners.h"
#include "raster/stages/triangle_draw.h"
#include "raster/threads/device_threads.h"
#include "raster/threads/mesh_bands.h"

namespace orrelin {

namespace {

// The refusals that need no memory: counts, arrays and indices.
int check_mesh(const Vertex *vertices, int vertex_count, const int *indices, int triangle_count) {
    if (vertex_count < 0 || triangle_count < 0) return MESH_BAD_COUNT;
    if (triangle_count > INT_MAX / 3) return MESH_TOO_MANY;
    if ((vertices == nullptr && vertex_count != 0) || (indices == nullptr && triangle_count != 0))
        return MESH_NULL_ARRAY;
    // Negative indices become large unsigned values and fail the same test.
    const unsigned limit = static_cast<unsigned>(vertex_count);
    const int count = 3 * triangle_count;
    for (int k = 0; k < count; k++)
        if (static_cast<unsigned>(indices[k]) >= limit) return MESH_BAD_INDEX;
    return MESH_OK;
}

// Room for count transformed corners; the old block stays when a larger one cannot be had.
bool reserve_corners(Device *device, int count) {
    if (count <= device->mesh_capacity) return true;
    if (static_cast<size_t>(count) > SIZE_MAX / sizeof(Corner)) return false;
    void *block = std::malloc(static_cast<size_t>(count) * sizeof(Corner));
    if (block == nullptr) return false;
    std::free(device->mesh_corners);
    device->mesh_corners = static_cast<Corner *>(block);
    device->mesh_capacity = count;
    return true;
}

// Room for the bins of count triangles, likewise.
bool reserve_bins(Device *device, int count) {
    if (count <= device->bin_capacity) return true;
    const size_t bytes = mesh_bands_bytes(count);
    void *block = bytes ? std::malloc(bytes) : nullptr;
    if (block == nullptr) return false;
    std::free(device->mesh_bins);
    device->mesh_bins = static_cast<MeshBin *>(block);
    device->bin_capacity = count;
    return true;
}

// Vertices a thread takes at a time.
constexpr int corner_block = 1024;

struct CornerJob {
    const Transform *transform;
    const Vertex *vertices;
    Corner *corners;
    int count;
    bool prepare;
    std::atomic<int> next;
};

void make_corners(void *context) {
    CornerJob *job = static_cast<CornerJob *>(context);
    for (;;) {
        const int first = job->next.fetch_add(corner_block, std::memory_order_relaxed);
        if (first >= job->count) return;
        const int end = job->count - first > corner_block ? first + corner_block : job->count;
        for (int i = first; i < end; i++)
            corner_make(job->transform, &job->vertices[i], &job->corners[i], job->prepare);
    }
}

// Carries vertices[0 .. count - 1] through the device's transform into corners, on the device's
// first threads threads (1: the caller's alone).
void make_mesh_corners(Device *device, const Vertex *vertices, int count, Corner *corners,
                       bool prepare, int threads) {
    CornerJob job{&device->transform, vertices, corners, count, prepare, {0}};
    if (threads > 1 && count > corner_block)
        device_threads_run(device->threads, threads, make_corners, &job);
    else
        make_corners(&job);
}

} // namespace

int device_draw_mesh(Device *device, const Vertex *vertices, int vertex_count, const int *indices,
                     int triangle_count) {
    const int refused = check_mesh(vertices, vertex_count, indices, triangle_count);
    if (refused != MESH_OK) return refused;
    if (triangle_count == 0) return MESH_OK;
    if (!reserve_corners(device, vertex_count)) return MESH_NO_MEMORY;

    // A mesh worth several threads is binned and its rows shared among the threads, as many as
    // its triangles pay for (more once its pixels are known); without bins to be had, or where the
    // threads are not worth it, the triangles are drawn one by one, only large fills shared.
    const int64_t work = int64_t{triangle_count} * triangle_work;
    const int worth = device_threads_for(device->threads, device->height, work);
    const bool bands = worth > 1 && reserve_bins(device, triangle_count);
    const int threads = bands ? worth : 1;
    const bool prepare = (device->mode & (MODE_TEXTURE | MODE_COLOR)) != 0;
    Corner *corners = device->mesh_corners;
    make_mesh_corners(device, vertices, vertex_count, corners, prepare, threads);

    if (bands && mesh_bands_draw(device, vertices, corners, indices, triangle_count, threads))
        return MESH_OK;
    DrawScope scope = draw_scope_whole(device);
    SampledPixels queue;
    draw_scope_queue(&scope, device, &queue);
    for (const int *t = indices, *end = indices + 3 * triangle_count; t != end; t += 3)
        triangle_draw_corners(device, &vertices[t[0]], &vertices[t[1]], &vertices[t[2]],
                              &corners[t[0]], &corners[t[1]], &corners[t[2]], &scope);
    draw_scope_end(&scope);
    return MESH_OK;
}

} // namespace orrelin
