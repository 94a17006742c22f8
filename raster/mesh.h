#pragma once

// device_draw_mesh: indexed triangles, each corner carried through the transform once.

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
// On a device with threads, a mesh of enough triangles is shared among them: the vertices
// transformed in parallel, then each band of rows drawn by one thread, the band's triangles in
// index order (raster/threads/mesh_bands.h; how many threads, raster/threads/device_threads.h).
//
// Memory: the device keeps one transformed corner (60 bytes: the clip-space position, the screen
// corner and its flags) for each vertex of the largest mesh it has drawn, and, once a mesh has
// been drawn on several threads, a bin (8 bytes, plus 16 bytes a chunk of 512) for each triangle
// of the largest such mesh; each block of its own, made when a mesh is larger than any before it
// and freed by device_release. A mesh no larger than those drawn before allocates nothing, and an
// empty one (triangle_count 0) neither allocates nor draws. Where the bins cannot be had, the
// mesh is drawn triangle by triangle.
int device_draw_mesh(Device *device, const Vertex *vertices, int vertex_count, const int *indices,
                     int triangle_count);

} // namespace orrelin
