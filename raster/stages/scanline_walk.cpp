// The reference fill: a trapezoid's rows through trapezoid_edges_at, trapezoid_scanline and
// device_fill_scanline.
#include "raster/stages/scanline_walk.h"

#include "raster/fill.h"
#include "raster/stages/coverage.h"

namespace orrelin {

// Fills one trapezoid within a band of rows, carrying nothing from row to row but scratch space.
void scanline_walk_trapezoid(Device *device, const TrapezoidSides *sides, const int rows[2]) {
    Trapezoid walk;
    walk.top = sides->top;
    walk.bottom = sides->bottom;
    walk.left.from = *sides->left_from;
    walk.left.to = *sides->left_to;
    walk.right.from = *sides->right_from;
    walk.right.to = *sides->right_to;
    Scanline scanline;
    int first, end;
    coverage_rows(device, walk.top, walk.bottom, &first, &end);
    // The band only narrows the covered rows: covered 10..19 with a band of 32..63 gives first 32,
    // end 20, and nothing is drawn.
    if (first < rows[0]) first = rows[0];
    if (end > rows[1]) end = rows[1];
    for (int j = first; j < end; j++) {
        // Taken from j itself at the row's centre (row 7 at 7.5), not accumulated, so a band
        // starting mid-trapezoid gets the same edges.
        trapezoid_edges_at(&walk, static_cast<float>(j) + 0.5f);
        trapezoid_scanline(&walk, &scanline, j);
        fill_scanline_rates(device, &scanline, &sides->down);
    }
}

} // namespace orrelin
