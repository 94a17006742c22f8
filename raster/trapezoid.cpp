/*
 * Cuts a triangle into trapezoids whose sides are whole triangle edges, then turns one row at a
 * time into a span. Evaluating the sides at a row stores the result in their cur vertices, and
 * building the scanline reads it back, so the two calls must run in that order for each row.
 */
#include "raster/trapezoid.h"

#include <cstdint>
#include <utility>

#include "math/convert.h"

namespace orrelin {

namespace {

// Leaves cur unset until trapezoid_edges_at writes it.
void set_edge(Edge *edge, const Vertex *from, const Vertex *to) {
    edge->from = *from;
    edge->to = *to;
}

} // namespace

int triangle_to_trapezoids(Trapezoid traps[2], const Vertex *a, const Vertex *b, const Vertex *c) {
    // Sort references by y; strict tests never swap equal rows.
    const Vertex *p1 = a, *p2 = b, *p3 = c;
    if (p1->pos.y > p2->pos.y) std::swap(p1, p2);
    if (p1->pos.y > p3->pos.y) std::swap(p1, p3);
    if (p2->pos.y > p3->pos.y) std::swap(p2, p3);

    if (p1->pos.y == p2->pos.y && p1->pos.y == p3->pos.y) return 0;
    if (p1->pos.x == p2->pos.x && p1->pos.x == p3->pos.x) return 0;

    if (p1->pos.y == p2->pos.y) { // flat top
        if (p1->pos.x > p2->pos.x) std::swap(p1, p2);
        traps[0].top = p1->pos.y;
        traps[0].bottom = p3->pos.y;
        set_edge(&traps[0].left, p1, p3);
        set_edge(&traps[0].right, p2, p3);
        // After the sort this fails only when p3's y is NaN.
        return traps[0].bottom > traps[0].top ? 1 : 0;
    }
    if (p2->pos.y == p3->pos.y) { // flat bottom
        if (p2->pos.x > p3->pos.x) std::swap(p2, p3);
        traps[0].top = p1->pos.y;
        traps[0].bottom = p3->pos.y;
        set_edge(&traps[0].left, p1, p2);
        set_edge(&traps[0].right, p1, p3);
        return traps[0].bottom > traps[0].top ? 1 : 0;
    }

    // Both halves keep the long edge p1 to p3 uncut, so its parameter runs on across p2's row
    // without a rounded split vertex.
    traps[0].top = p1->pos.y;
    traps[0].bottom = p2->pos.y;
    traps[1].top = p2->pos.y;
    traps[1].bottom = p3->pos.y;

    // Where the line through p1 and p2 reaches p3's row decides the middle vertex's side.
    float k = (p3->pos.y - p1->pos.y) / (p2->pos.y - p1->pos.y);
    // Corners (0,0), (4,2), (2,6) give k = 3 and x = 12; p3's 2 is less, so the long side is on
    // the left.
    float x = (p2->pos.x - p1->pos.x) * k + p1->pos.x;
    if (p3->pos.x >= x) { // long side on the right (collinear corners too)
        set_edge(&traps[0].left, p1, p2);
        set_edge(&traps[0].right, p1, p3);
        set_edge(&traps[1].left, p2, p3);
        set_edge(&traps[1].right, p1, p3);
    } else {
        set_edge(&traps[0].left, p1, p3);
        set_edge(&traps[0].right, p1, p2);
        set_edge(&traps[1].left, p1, p3);
        set_edge(&traps[1].right, p2, p3);
    }
    return 2;
}

void trapezoid_edges_at(Trapezoid *trap, float y) {
    Edge *l = &trap->left, *r = &trap->right;
    float t_left = (y - l->from.pos.y) / (l->to.pos.y - l->from.pos.y);
    float t_right = (y - r->from.pos.y) / (r->to.pos.y - r->from.pos.y);
    vertex_lerp(&l->cur, &l->from, &l->to, t_left);
    vertex_lerp(&r->cur, &r->from, &r->to, t_right);
}

void trapezoid_scanline(const Trapezoid *trap, Scanline *scanline, int row) {
    const Vertex *l = &trap->left.cur, *r = &trap->right.cur;
    float d = r->pos.x - l->pos.x;
    int32_t x = trunc_to_int(l->pos.x + 0.5f);
    scanline->x = x;
    // Sides at 2.3 and 5.7 give x = 2 and width 6 - 2 = 4, columns 2 to 5. The 64-bit difference
    // cannot overflow when the sides are far apart.
    scanline->width = saturate_to_int(int64_t{trunc_to_int(r->pos.x + 0.5f)} - x);
    scanline->y = row;
    scanline->start = *l;
    // Crossed sides would leave a negative width. At 0 the fill loop never runs, so a step formed
    // from a d of zero or less goes unused.
    if (l->pos.x >= r->pos.x) scanline->width = 0;
    vertex_step(&scanline->step, l, r, d);
}

} // namespace orrelin
