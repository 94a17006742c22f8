#include "raster/mesh.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raster/triangle_draw.h"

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

// Room for count clip-space corners; the old block stays when a larger one cannot be had.
bool reserve_corners(Device *device, int count) {
    if (count <= device->mesh_capacity) return true;
    if (static_cast<size_t>(count) > SIZE_MAX / sizeof(Vec4)) return false;
    void *block = std::malloc(static_cast<size_t>(count) * sizeof(Vec4));
    if (block == nullptr) return false;
    std::free(device->mesh_clip);
    device->mesh_clip = static_cast<Vec4 *>(block);
    device->mesh_capacity = count;
    return true;
}

} // namespace

int device_draw_mesh(Device *device, const Vertex *vertices, int vertex_count, const int *indices,
                     int triangle_count) {
    const int refused = check_mesh(vertices, vertex_count, indices, triangle_count);
    if (refused != MESH_OK) return refused;
    if (triangle_count == 0) return MESH_OK;
    if (!reserve_corners(device, vertex_count)) return MESH_NO_MEMORY;

    // transform_apply is a function of the position and the combined matrix alone, so a corner
    // shared by many triangles gets the very point each of them would have computed.
    const Transform *ts = &device->transform;
    Vec4 *clip = device->mesh_clip;
    for (int i = 0; i < vertex_count; i++) transform_apply(ts, &clip[i], &vertices[i].pos);

    for (const int *t = indices, *end = indices + 3 * triangle_count; t != end; t += 3)
        triangle_draw_clipped(device, &vertices[t[0]], &vertices[t[1]], &vertices[t[2]],
                              &clip[t[0]], &clip[t[1]], &clip[t[2]]);
    return MESH_OK;
}

} // namespace orrelin
