/*
 * Checks how a triangle is cut into trapezoids with level tops and bottoms, and how one row of a
 * trapezoid becomes a run of pixels. triangle_to_trapezoids fills a two-element array and returns
 * how many elements count; row_span then takes a row through trapezoid_edges_at and
 * trapezoid_scanline. These two share the cur vertices of the left and right sides, so the edges
 * must be evaluated before the scanline is built. The scanline tests set cur by hand instead,
 * which keeps the cutting out of their results. y grows downward, so a trapezoid's top is its
 * smaller y.
 */
#include "raster/trapezoid.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <gtest/gtest.h>

using namespace orrelin;

namespace {

// w and the last field, rhw, are both 1, so the vertex is already consistent without a
// vertex_prepare call.
Vertex at(float x, float y) {
    return {{x, y, 0, 1}, {0, 0}, {0, 0, 0}, 1};
}

// Exact comparison is right here because a side holds the triangle's corners as they were given,
// not interpolated points. Each side is expected to run downward, from the smaller y to the
// larger.
void expect_side(const Edge &e, float x1, float y1, float x2, float y2) {
    EXPECT_EQ(e.from.pos.x, x1);
    EXPECT_EQ(e.from.pos.y, y1);
    EXPECT_EQ(e.to.pos.x, x2);
    EXPECT_EQ(e.to.pos.y, y2);
}

// The span of row j, evaluated at its centre as the fill does.
Scanline row_span(Trapezoid *t, int j) {
    Scanline s;
    // Writes left.cur and right.cur, which the scanline reads next. They stay in the trapezoid
    // afterwards, so a caller can check them too.
    trapezoid_edges_at(t, static_cast<float>(j) + 0.5f);
    trapezoid_scanline(t, &s, j);
    return s;
}

// The six orders of three corners.
std::array<std::array<Vertex, 3>, 6> orders(Vertex a, Vertex b, Vertex c) {
    return {{{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}}};
}

TEST(TriangleToTrapezoids, WorkedExample) {
    const Vertex a = at(1.5f, 0.8f), b = at(7.2f, 3.6f), c = at(3.0f, 6.4f);
    // The corners are sorted by the function, so every order must give the same two trapezoids
    // with left and right unchanged.
    for (const auto &o : orders(a, b, c)) {
        Trapezoid t[2];
        ASSERT_EQ(triangle_to_trapezoids(t, &o[0], &o[1], &o[2]), 2);
        EXPECT_EQ(t[0].top, 0.8f);
        EXPECT_EQ(t[0].bottom, 3.6f);
        EXPECT_EQ(t[1].top, 3.6f);
        EXPECT_EQ(t[1].bottom, 6.4f);
        expect_side(t[0].left, 1.5f, 0.8f, 3.0f, 6.4f);
        expect_side(t[0].right, 1.5f, 0.8f, 7.2f, 3.6f);
        expect_side(t[1].left, 1.5f, 0.8f, 3.0f, 6.4f);
        expect_side(t[1].right, 7.2f, 3.6f, 3.0f, 6.4f);

        // Row 1 has its centre at y 1.5. The left side is (1.5 - 0.8) / 5.6 = 0.125 of the way
        // down, at x 1.6875, and the right side 0.7 / 2.8 = 0.25 of the way, at 2.925. Only the
        // centre of pixel 2, at 2.5, lies between them. Row 3 still belongs to the upper trapezoid
        // because its centre, 3.5, is above the cut at 3.6.
        const struct {
            int row, trap;
            float left, right;
            int x, width;
        } rows[] = {
            {1, 0, 1.6875f, 2.9250f, 2, 1}, {2, 0, 1.9554f, 4.9607f, 2, 3},
            {3, 0, 2.2232f, 6.9964f, 2, 5}, {4, 1, 2.4911f, 5.8500f, 2, 4},
            {5, 1, 2.7589f, 4.3500f, 3, 1},
        };
        for (const auto &r : rows) {
            const Scanline s = row_span(&t[r.trap], r.row);
            EXPECT_NEAR(t[r.trap].left.cur.pos.x, r.left, 1e-4f) << "row " << r.row;
            EXPECT_NEAR(t[r.trap].right.cur.pos.x, r.right, 1e-4f) << "row " << r.row;
            EXPECT_EQ(s.x, r.x) << "row " << r.row;
            EXPECT_EQ(s.width, r.width) << "row " << r.row;
            EXPECT_EQ(s.y, r.row);
        }
    }
}

TEST(TriangleToTrapezoids, LongSideOfTheLowerTrapezoidUsesItsOwnParameter) {
    const Vertex a = at(1.5f, 0.8f), b = at(7.2f, 3.6f), c = at(3.0f, 6.4f);
    Trapezoid t[2];
    ASSERT_EQ(triangle_to_trapezoids(t, &a, &b, &c), 2);
    // The long side keeps its full length in both trapezoids, so its parameter is (3.6 - 0.8) /
    // 5.6 = 0.5. Measured from the trapezoid's own top it would be 0 and give x 1.5.
    trapezoid_edges_at(&t[1], 3.6f);                // the lower trapezoid's top
    EXPECT_NEAR(t[1].left.cur.pos.x, 2.25f, 1e-5f); // half way down the long side, not its start
    EXPECT_EQ(t[1].right.cur.pos.x, 7.2f);
    EXPECT_EQ(t[1].left.cur.pos.w, 1.0f);
}

TEST(TriangleToTrapezoids, FlatTopOrBottomInEveryOrderGivesOne) {
    struct Side {
        float x1, y1, x2, y2;
    };
    const struct {
        const char *what;
        Vertex a, b, c;
        Side left, right;
        int spans[3][2]; // x, width of rows 1..3
    } cases[] = {
        {"flat top",
         at(1, 1),
         at(5, 1),
         at(3, 4),
         {1, 1, 3, 4},
         {5, 1, 3, 4},
         {{1, 4}, {2, 2}, {3, 0}}},
        {"flat bottom",
         at(3, 1),
         at(5, 4),
         at(1, 4),
         {3, 1, 1, 4},
         {3, 1, 5, 4},
         {{3, 0}, {2, 2}, {1, 4}}},
    };
    // In the flat top case row 3 has its centre at 3.5, where the sides are at 2.667 and 3.333. No
    // pixel centre lies between them, so the width is 0 although the row is inside the trapezoid.
    for (const auto &k : cases)
        for (const auto &o : orders(k.a, k.b, k.c)) {
            SCOPED_TRACE(k.what);
            Trapezoid t[2];
            ASSERT_EQ(triangle_to_trapezoids(t, &o[0], &o[1], &o[2]), 1);
            EXPECT_EQ(t[0].top, 1.0f);
            EXPECT_EQ(t[0].bottom, 4.0f);
            expect_side(t[0].left, k.left.x1, k.left.y1, k.left.x2, k.left.y2);
            expect_side(t[0].right, k.right.x1, k.right.y1, k.right.x2, k.right.y2);
            for (int j = 1; j <= 3; j++) {
                const Scanline s = row_span(&t[0], j);
                EXPECT_EQ(s.x, k.spans[j - 1][0]) << "row " << j;
                EXPECT_EQ(s.width, k.spans[j - 1][1]) << "row " << j;
            }
        }
}

TEST(TriangleToTrapezoids, FlatCasesLeaveTheSecondElementAlone) {
    Trapezoid t[2];
    // A byte pattern makes any write to the second element visible, even one that stores zeros.
    std::memset(static_cast<void *>(&t[1]), 0x5A, sizeof t[1]);
    Trapezoid untouched;
    std::memcpy(&untouched, &t[1], sizeof untouched);
    const Vertex a = at(1, 1), b = at(5, 1), c = at(3, 4);
    ASSERT_EQ(triangle_to_trapezoids(t, &a, &b, &c), 1);
    EXPECT_EQ(std::memcmp(&t[1], &untouched, sizeof untouched), 0);
}

TEST(TriangleToTrapezoids, CollinearAndCoincidentCornersGiveEmptyRows) {
    const Vertex a = at(0, 0), b = at(2, 2), c = at(4, 4);
    Trapezoid t[2];
    ASSERT_EQ(triangle_to_trapezoids(t, &a, &b, &c), 2);
    expect_side(t[0].left, 0, 0, 2, 2); // the middle vertex is taken as on the left
    expect_side(t[0].right, 0, 0, 4, 4);
    // Both sides pass through the same x at each row centre, so no row covers a pixel. Rows 0 and
    // 1 lie above the middle corner and use the first trapezoid, rows 2 and 3 the second.
    for (int j = 0; j < 4; j++) EXPECT_EQ(row_span(&t[j < 2 ? 0 : 1], j).width, 0) << "row " << j;

    // Two equal corners share a y, so this counts as a flat top of zero length and gives one
    // trapezoid whose sides coincide.
    const Vertex p = at(2, 2), q = at(2, 2), r = at(6, 7);
    ASSERT_EQ(triangle_to_trapezoids(t, &p, &q, &r), 1);
    expect_side(t[0].left, 2, 2, 6, 7);
    expect_side(t[0].right, 2, 2, 6, 7);
    for (int j = 2; j < 7; j++) EXPECT_EQ(row_span(&t[0], j).width, 0) << "row " << j;
}

// Corners in a column give 0, unlike the slanted line above, which gives two trapezoids with empty
// rows. With a count of 0 the array must stay as it was.
TEST(TriangleToTrapezoids, ThreeOnARowOrAColumnGiveNothing) {
    const Vertex cases[][3] = {
        {at(0, 3), at(5, 3), at(9, 3)}, {at(9, 3), at(-4, 3), at(0.5f, 3)},
        {at(2, 0), at(2, 5), at(2, 9)}, {at(2, 9), at(2, -1), at(2, 0.25f)},
        {at(4, 4), at(4, 4), at(4, 4)},
    };
    for (const auto &c : cases) {
        Trapezoid t[2];
        std::memset(static_cast<void *>(t), 0x5A, sizeof t);
        unsigned char before[sizeof t];
        std::memcpy(before, t, sizeof t);
        EXPECT_EQ(triangle_to_trapezoids(t, &c[0], &c[1], &c[2]), 0);
        EXPECT_EQ(std::memcmp(before, t, sizeof t), 0);
    }
}

TEST(TrapezoidScanline, CoverageByPixelCentres) {
    const struct {
        float left, right;
        int x, width;
    } cases[] = {
        {2.6f, 2.9f, 3, 0},    // no centre between them
        {2.9f, 2.6f, 3, 0},    // right of left: x is still set
        {-2.7f, 4.73f, -2, 7}, // negative x keeps the full width
        {-1.05f, 5.0f, 0, 5},  // truncation toward zero
        {1.5f, 3.5f, 2, 2},    // a centre on the left side is out, on the right side in
        {0.0f, 16.0f, 0, 16},
    };
    // The expected values follow from adding 0.5 to each side and truncating: -2.7 and 4.73 become
    // -2 and 5, hence 7 pixels. For -1.05 the sum is -0.55, which truncates to 0, not down to -1.
    for (const auto &c : cases) {
        Trapezoid t = {};
        t.left.cur = at(c.left, 5.5f);
        t.right.cur = at(c.right, 5.5f);
        Scanline s;
        trapezoid_scanline(&t, &s, 5);
        EXPECT_EQ(s.x, c.x) << c.left << " to " << c.right;
        EXPECT_EQ(s.width, c.width) << c.left << " to " << c.right;
        EXPECT_EQ(s.y, 5);
    }
}

TEST(TrapezoidScanline, StepsPerUnitOfFloatDistance) {
    Trapezoid t = {};
    t.left.cur = {{1.2f, 3.5f, 0.25f, 1}, {0, 0.5f}, {1, 0, 0}, 0.5f};
    t.right.cur = {{3.7f, 3.5f, 0.75f, 1}, {1, 0.5f}, {0, 0, 0}, 0.25f};
    Scanline s;
    trapezoid_scanline(&t, &s, 3);
    EXPECT_EQ(s.width, 3);
    // The start is the left side itself, at x 1.2, not moved on to the centre of the first pixel
    // at 1.5.
    EXPECT_EQ(std::memcmp(&s.start, &t.left.cur, sizeof s.start), 0);
    // The differences across the span are 1, -1 and -0.25, powers of two in size, so scaling them
    // by inv adds no rounding and the steps can be compared exactly.
    const float inv = 1.0f / (3.7f - 1.2f); // from the distance 2.5, not the width 3
    EXPECT_EQ(s.step.uv.u, inv);
    EXPECT_EQ(s.step.color.r, -inv);
    EXPECT_EQ(s.step.rhw, -0.25f * inv);
    EXPECT_EQ(s.step.pos.y, 0.0f);
    EXPECT_EQ(s.step.uv.v, 0.0f);
}

} // namespace
