// The trapezoid stage: a screen triangle split into trapezoids, and one row of a trapezoid as a
// span.
#include "raster/trapezoid.h"

#include <cstdint>
#include <utility>

#include "raster/stages/coverage.h"

namespace orrelin {

namespace {

void set_sides(TrapezoidSides *t, float top, float bottom, const Vertex *left_from,
               const Vertex *left_to, const Vertex *right_from, const Vertex *right_to) {
    *t = {top, bottom, left_from, left_to, right_from, right_to, {0, 0, 0}};
}

void set_edge(Edge *edge, const Vertex *from, const Vertex *to) {
    edge->from = *from;
    edge->to = *to;
}

} // namespace

int triangle_split(TrapezoidSides out[2], const Vertex *a, const Vertex *b, const Vertex *c) {
    // Sort references by y; strict tests never swap equal rows.
    const Vertex *p1 = a, *p2 = b, *p3 = c;
    if (p1->pos.y > p2->pos.y) std::swap(p1, p2);
    if (p1->pos.y > p3->pos.y) std::swap(p1, p3);
    if (p2->pos.y > p3->pos.y) std::swap(p2, p3);

    // Only exact equality is caught here; corners collinear on a slant go on and are split like
    // any other triangle.
    if (p1->pos.y == p2->pos.y && p1->pos.y == p3->pos.y) return 0;
    if (p1->pos.x == p2->pos.x && p1->pos.x == p3->pos.x) return 0;

    if (p1->pos.y == p2->pos.y) { // flat top
        if (p1->pos.x > p2->pos.x) std::swap(p1, p2);
        set_sides(&out[0], p1->pos.y, p3->pos.y, p1, p3, p2, p3);
        // After the sort this fails only when the lower row is NaN; out[0] has been written even
        // then.
        return out[0].bottom > out[0].top ? 1 : 0;
    }
    if (p2->pos.y == p3->pos.y) { // flat bottom
        if (p2->pos.x > p3->pos.x) std::swap(p2, p3);
        set_sides(&out[0], p1->pos.y, p3->pos.y, p1, p2, p1, p3);
        return out[0].bottom > out[0].top ? 1 : 0;
    }

    // Where the line through p1 and p2 reaches p3's row decides the middle vertex's side.
    float k = (p3->pos.y - p1->pos.y) / (p2->pos.y - p1->pos.y);
    // p1 (0, 0), p2 (4, 2), p3 (4, 4) give k = 2 and x = 8; p3 lies left of that, so the long side
    // p1-p3 is the left one. The flat-top case has returned by now, so k never divides by zero.
    float x = (p2->pos.x - p1->pos.x) * k + p1->pos.x;
    if (p3->pos.x >= x) { // long side on the right (collinear corners too)
        // Both halves name the whole long edge p1-p3 instead of cutting it at p2's row, so no new
        // vertex is made and that side is evaluated the same way above and below the split.
        set_sides(&out[0], p1->pos.y, p2->pos.y, p1, p2, p1, p3);
        set_sides(&out[1], p2->pos.y, p3->pos.y, p2, p3, p1, p3);
    } else {
        set_sides(&out[0], p1->pos.y, p2->pos.y, p1, p3, p1, p2);
        set_sides(&out[1], p2->pos.y, p3->pos.y, p1, p3, p2, p3);
    }
    return 2;
}

int triangle_to_trapezoids(Trapezoid traps[2], const Vertex *a, const Vertex *b, const Vertex *c) {
    TrapezoidSides sides[2];
    const int n = triangle_split(sides, a, b, c);
    // Copies the corners, so the trapezoids do not depend on a, b and c afterwards. The cur fields
    // stay unset until trapezoid_edges_at.
    for (int i = 0; i < n; i++) {
        traps[i].top = sides[i].top;
        traps[i].bottom = sides[i].bottom;
        set_edge(&traps[i].left, sides[i].left_from, sides[i].left_to);
        set_edge(&traps[i].right, sides[i].right_from, sides[i].right_to);
    }
    return n;
}

TexelRates triangle_rates_down(const Vertex *a, const Vertex *b, const Vertex *c) {
    const float x1 = b->pos.x - a->pos.x, y1 = b->pos.y - a->pos.y;
    const float x2 = c->pos.x - a->pos.x, y2 = c->pos.y - a->pos.y;
    const float r = 1.0f / (x1 * y2 - x2 * y1);
    const auto down = [&](float va, float vb, float vc) {
        const float d1 = vb - va, d2 = vc - va;
        // For corners (0, 0), (4, 0), (0, 2) with values 1, 1, 5: r = 1/8, d1 = 0, d2 = 4, giving
        // 4 * 4 / 8 = 2 a row. Swapping two corners flips the sign of both factors, so winding
        // does not matter.
        return (d2 * x1 - d1 * x2) * r;
    };
    return {down(a->uv.u, b->uv.u, c->uv.u), down(a->uv.v, b->uv.v, c->uv.v),
            down(a->rhw, b->rhw, c->rhw)};
}

// The result is valid only while trap stays alive and in place.
TrapezoidSides trapezoid_sides(const Trapezoid *trap) {
    return {trap->top,      trap->bottom,      &trap->left.from, &trap->left.to,
            &trap->right.from, &trap->right.to, {0, 0, 0}};
}

void trapezoid_edges_at(Trapezoid *trap, float y) {
    Edge *l = &trap->left, *r = &trap->right;
    // An edge may reach beyond this trapezoid, so t runs over the edge's own rows, not top to
    // bottom. Its two ends must lie on different rows.
    float t_left = (y - l->from.pos.y) / (l->to.pos.y - l->from.pos.y);
    float t_right = (y - r->from.pos.y) / (r->to.pos.y - r->from.pos.y);
    vertex_lerp(&l->cur, &l->from, &l->to, t_left);
    vertex_lerp(&r->cur, &r->from, &r->to, t_right);
}

// Reads cur, so trapezoid_edges_at must have run for this row first.
void trapezoid_scanline(const Trapezoid *trap, Scanline *scanline, int row) {
    const Vertex *l = &trap->left.cur, *r = &trap->right.cur;
    const int32_t x = coverage_first(l->pos.x);
    scanline->x = x;
    scanline->width = coverage_none(l->pos.x, r->pos.x) ? 0 : coverage_count(x, r->pos.x);
    scanline->y = row;
    scanline->start = *l;
    // The distance passed is the unrounded one between the sides, not the pixel count in width.
    vertex_step(&scanline->step, l, r, r->pos.x - l->pos.x);
}

} // namespace orrelin
