#pragma once

#include "../pipeline/vertex.h"

namespace orrelin {

// One side of a trapezoid: from is the upper end, to the lower; cur is the side evaluated at the
// current row (written by trapezoid_edges_at).
struct Edge {
    Vertex cur;
    Vertex from;
    Vertex to;
};

// Horizontal top and bottom (top < bottom), each side one edge of the triangle.
struct Trapezoid {
    float top;
    float bottom;
    Edge left;
    Edge right;
};

// One row's span: the first pixel's column x (may lie off the device), width pixels, the
// premultiplied values at the first pixel and their per-pixel increments.
struct Scanline {
    Vertex start;
    Vertex step;
    int x;
    int y;
    int width;
};

// Splits a screen-space triangle into at most two trapezoids with horizontal top and bottom.
// Returns how many were written to traps[0..n); corners may come in any order. Three corners on
// one row or one column give 0.
int triangle_to_trapezoids(Trapezoid traps[2], const Vertex *a, const Vertex *b, const Vertex *c);

// Evaluates both sides at y, each by its own parameter (y - from.y) / (to.y - from.y).
void trapezoid_edges_at(Trapezoid *trap, float y);

// Builds row's span from the two cur vertices: column c is covered when left.x < c + 0.5 <=
// right.x.
void trapezoid_scanline(const Trapezoid *trap, Scanline *scanline, int row);

} // namespace orrelin
