#pragma once

#include <cstdint>

#include "raster/device.h"
#include "raster/span_kernels.h"
#include "raster/trapezoid.h"

// device_fill_trapezoid's batched paths, one per fill kind. Each gives, bit for bit, the frame
// and depth values of the plain row walk (trapezoid_edges_at, trapezoid_scanline and
// device_fill_scanline for every row) on the rows of their share; the caller sets the sides' cur
// fields afterwards, as the walk leaves them.

// Where the bound texture's texels are: flat (base[y * pitch + x]) when every row starts the same
// whole number of texels after the one before and the furthest index fits an int32, as
// device_set_texture lays them out; otherwise through the row table. It reads the whole row
// table, so a caller drawing several trapezoids with one texture asks once.
TexelSource trapezoid_texels(const Device *device);

// The rows of a trapezoid that one of parts threads draws: the rows are taken in blocks of
// row_block, counted from row 0, and block b belongs to part b % parts. Every row belongs to
// exactly one part, so the parts of one trapezoid never write the same pixel.
constexpr int row_block = 8;
struct RowShare {
    int part;
    int parts;
};
constexpr RowShare every_row = {0, 1};

// Calls row(j) for the share's rows among first..end - 1, in increasing order.
template <typename Row> void row_share_each(RowShare share, int first, int end, Row row) {
    if (first >= end) return;
    int block = first / row_block;
    block += ((share.part - block % share.parts) + share.parts) % share.parts;
    for (int64_t start = int64_t{block} * row_block; start < end;
         start += int64_t{share.parts} * row_block) {
        const int64_t stop = start + row_block < end ? start + row_block : end;
        for (int64_t j = start > first ? start : first; j < stop; j++) row(static_cast<int>(j));
    }
}

// The rows a trapezoid covers on the device: first (at least 0) to end (at most the height).
void trapezoid_rows(const Device *device, const Trapezoid *trap, int *first, int *end);

// Texels for every pixel of the share's rows that passes the depth test, through kernels;
// texels describes the bound texture. The sides' cur fields are not written.
void trapezoid_fill_texture(Device *device, const Trapezoid *trap, const SpanKernels *kernels,
                            const TexelSource *texels, RowShare share);

// The vertex colour for every pixel of the share's rows that passes the depth test.
void trapezoid_fill_color(Device *device, const Trapezoid *trap, const SpanKernels *kernels,
                          RowShare share);

// Depth only.
void trapezoid_fill_depth(Device *device, const Trapezoid *trap, RowShare share);
