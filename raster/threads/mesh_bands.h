#pragma once

// A mesh's triangles shared among the device's threads by bands of rows.

#include <cstddef>
#include <cstdint>

#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/stages/corners.h"

namespace orrelin {

// A mesh's triangles shared among the device's threads by rows. The device's rows are cut into
// bands; the triangles are sorted, a chunk of consecutive triangles per thread at a time, into
// bins that say which bands each one may touch; then each band is drawn by one thread, going
// through the chunks in order and drawing, on the band's rows only, every triangle binned to it.
// A pixel therefore sees the triangles in index order, with the arithmetic of one thread.

// One triangle of a chunk that may draw something, and the bands its rows may reach.
struct MeshBin {
    int triangle;
    uint16_t first_band, last_band;
};

// The room mesh_bands_draw needs for a mesh of triangle_count triangles, in bytes: bins and chunk
// summaries. 0 when it cannot be represented.
size_t mesh_bands_bytes(int triangle_count);

// Bins triangles 0 .. triangle_count - 1 of the mesh, the corners made, into the device's bins
// (room for triangle_count triangles) on threads threads, then draws the bands on as many threads
// as the triangles binned and their pixels pay for (device_threads_for), and returns true.
// Returns false, having drawn nothing, where that is one thread: the triangles are then best
// drawn one by one.
bool mesh_bands_draw(Device *device, const Vertex *vertices, const Corner *corners,
                     const int *indices, int triangle_count, int threads);

} // namespace orrelin
