#include "raster/mesh.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raster/device_threads.h"
#include "raster/mesh_bands.h"
#include "raster/mesh_corners.h"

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
    if (static_cast<size_t>(count) > SIZE_MAX / sizeof(MeshCorner)) return false;
    void *block = std::malloc(static_cast<size_t>(count) * sizeof(MeshCorner));
    if (block == nullptr) return false;
    std::free(device->mesh_corners);
    device->mesh_corners = static_cast<MeshCorner *>(block);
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
    MeshCorner *corners = device->mesh_corners;
    mesh_corners_make(device, vertices, vertex_count, corners, prepare, threads);

    if (bands && mesh_bands_draw(device, vertices, corners, indices, triangle_count, threads))
        return MESH_OK;
    const DrawScope scope = draw_scope_whole(device);
    for (const int *t = indices, *end = indices + 3 * triangle_count; t != end; t += 3)
        mesh_corners_draw(device, vertices, corners, t, &scope);
    return MESH_OK;
}

} // namespace orrelin
