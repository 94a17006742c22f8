#pragma once

// 4. Trapezoids: a screen triangle split into trapezoids with horizontal top and bottom, and one
// row of a trapezoid as a span.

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

// How much the premultiplied texture coordinates and rhw grow a row down the screen, at one
// column: what a minified pixel's level of detail needs beside its span's step across. Zero where
// the fill does not know its triangle (a trapezoid or span filled by a program).
struct TexelRates {
    float u, v, rhw;
};

// A trapezoid whose sides point at the triangle's corners rather than holding copies of them:
// what the fills read, without the cur fields a row walk writes; down is its triangle's rates.
struct TrapezoidSides {
    float top;
    float bottom;
    const Vertex *left_from, *left_to;
    const Vertex *right_from, *right_to;
    TexelRates down;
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

// triangle_to_trapezoids' split with sides pointing at a, b and c, which must outlive out; the
// sides' rates down are zero.
int triangle_split(TrapezoidSides out[2], const Vertex *a, const Vertex *b, const Vertex *c);

// The rates down of the screen triangle a, b, c (premultiplied attributes), from its plane: with
// x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - a.x, y2 = c.y - a.y, r = 1 / (x1 * y2 - x2 * y1),
// each of u, v, rhw is (d2 * x1 - d1 * x2) * r, where d1 = b's value - a's, d2 = c's - a's. A
// triangle of no area gives infinities or NaN, which count as magnified.
TexelRates triangle_rates_down(const Vertex *a, const Vertex *b, const Vertex *c);

// The sides of trap, pointing into it.
TrapezoidSides trapezoid_sides(const Trapezoid *trap);

// Evaluates both sides at y, each by its own parameter (y - from.y) / (to.y - from.y).
void trapezoid_edges_at(Trapezoid *trap, float y);

// Builds row's span from the two cur vertices: column c is covered when left.x < c + 0.5 <=
// right.x.
void trapezoid_scanline(const Trapezoid *trap, Scanline *scanline, int row);

} // namespace orrelin
