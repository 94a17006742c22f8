#pragma once

#include "../pipeline/vertex.h"
#include "device.h"

namespace orrelin {

// What device_draw_mesh returns: MESH_OK once the mesh is drawn, or a negative value when it was
// refused whole and nothing was drawn. The checks run in this order; the first that fails gives
// the result.
enum : int {
    MESH_OK = 0,
    MESH_BAD_COUNT = -1,  // vertex_count or triangle_count is negative
    MESH_TOO_MANY = -2,   // 3 * triangle_count indices cannot be counted in an int
    MESH_NULL_ARRAY = -3, // vertices or indices is null while its count is not 0
    MESH_BAD_INDEX = -4,  // an index lies outside 0 .. vertex_count - 1
    MESH_NO_MEMORY = -5,  // the device's room for the clip-space corners could not grow
};

// Draws triangle_count triangles, triangle i on the corners vertices[indices[3 * i]],
// vertices[indices[3 * i + 1]] and vertices[indices[3 * i + 2]], with the bits that
// device_draw_triangle gives drawing them one by one in index order, under every mode, fill path,
// thread count and clipping choice. Each of the vertex_count vertices is carried through the
// transform once per call, however many triangles share it. Neither array is modified, and
// neither may lie in the device's buffers.
//
// Memory: the device keeps one clip-space position (16 bytes) for each vertex of the largest mesh
// it has drawn, in a block of its own, made when a mesh has more vertices than any before it and
// freed by device_release. A mesh no larger than one drawn before allocates nothing, and an empty
// one (triangle_count 0) neither allocates nor draws.
int device_draw_mesh(Device *device, const Vertex *vertices, int vertex_count, const int *indices,
                     int triangle_count);

} // namespace orrelin
