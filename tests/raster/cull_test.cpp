// Culling by facing: which way a triangle faces (cull_facing), and that CULL_BACK and CULL_FRONT
// drop the whole triangle, fill and lines, under either clipping choice.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "raster/stages/clip.h"
#include "raster/stages/cull.h"
#include "raster/triangle.h"
#include "tests/support/guarded_frame.h"
#include "support/seeded_random.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::GuardedFrame;

// On a 32 x 32 device with the combined matrix set to the identity, a model point is its own
// clip-space point and lands on screen ((x / w + 1) * 16, (1 - y / w) * 16).
constexpr int size = 32;

// The clip-space point at screen (sx, sy) with clip w and depth z / w = zw.
Vec4 screen_point(float sx, float sy, float w = 1, float zw = 0.5f) {
    return {(sx / 16 - 1) * w, (1 - sy / 16) * w, zw * w, w};
}

// Screen (4, 4), (4, 28), (28, 28): down the left side, then right along the bottom, which the
// viewer sees turn counter-clockwise (screen y grows downward). The front.
const Vec4 top_left = screen_point(4, 4), bottom_left = screen_point(4, 28),
           bottom_right = screen_point(28, 28);

TEST(CullFacing, CounterClockwiseOnScreenIsTheFront) {
    EXPECT_EQ(cull_facing(&top_left, &bottom_left, &bottom_right), 1);
    EXPECT_EQ(cull_facing(&bottom_left, &bottom_right, &top_left), 1);
    EXPECT_EQ(cull_facing(&top_left, &bottom_right, &bottom_left), -1);
    // In line on the screen, or two corners alike: no facing.
    const Vec4 middle = screen_point(16, 16);
    EXPECT_EQ(cull_facing(&top_left, &middle, &bottom_right), 0);
    EXPECT_EQ(cull_facing(&top_left, &top_left, &bottom_right), 0);
}

TEST(CullFacing, DoesNotDependOnTheScaleOfACorner) {
    // Each corner scaled by its own positive factor stays the same point on the screen, however
    // large or small the factor: no product overflows or vanishes.
    const float scales[] = {1, 3, 1e-30f, 1e30f, 3e38f, 1e-38f, 1e-44f};
    for (float a : scales)
        for (float b : scales) {
            const Vec4 p = {top_left.x * a, top_left.y * a, top_left.z * a, top_left.w * a};
            const Vec4 q = {bottom_left.x * b, bottom_left.y * b, bottom_left.z * b,
                            bottom_left.w * b};
            EXPECT_EQ(cull_facing(&p, &q, &bottom_right), 1) << a << ", " << b;
            EXPECT_EQ(cull_facing(&q, &p, &bottom_right), -1) << a << ", " << b;
        }
}

// A triangle that reaches behind the eye faces as the part of it in view turns on the screen.
TEST(CullFacing, MatchesTheWindingOfWhatIsSeen) {
    Rng rng(515);
    int seen = 0;
    for (int i = 0; i < 4000; i++) {
        Vertex v[3];
        for (Vertex &c : v)
            c = {{rng.uniform(-4, 4), rng.uniform(-4, 4), rng.uniform(-3, 3), rng.uniform(-3, 3)},
                 {0, 0},
                 {0, 0, 0},
                 1};
        ClipPolygon poly;
        if (clip_triangle(&poly, &v[0], &v[1], &v[2], &v[0].pos, &v[1].pos, &v[2].pos) == 0)
            continue;
        // Twice the signed area on the screen (x right, y down), by the shoelace formula.
        double area = 0;
        for (int k = 0; k < poly.count; k++) {
            const Vec4 &a = poly.corners[k].pos, &b = poly.corners[(k + 1) % poly.count].pos;
            const double ax = a.x / a.w, ay = -a.y / a.w, bx = b.x / b.w, by = -b.y / b.w;
            area += ax * by - bx * ay;
        }
        if (std::fabs(area) < 1e-3) continue;
        seen++;
        EXPECT_EQ(cull_facing(&v[0].pos, &v[1].pos, &v[2].pos), area < 0 ? 1 : -1) << i;
    }
    EXPECT_GT(seen, 1000);
}

// --- Drawing ---

struct Case {
    const char *what;
    Vec4 a, b, c; // counter-clockwise on the screen
};

const Case shapes[] = {
    {"wholly inside", top_left, bottom_left, bottom_right},
    // The bottom-left corner lies in front of the eye but behind the near plane (z < 0).
    {"across the near plane", top_left, screen_point(4, 28, 2, -0.25f), bottom_right},
    // The same corner behind the eye (w < 0): the part in view still turns counter-clockwise.
    {"reaching behind the eye",
     screen_point(10, 4),
     {-0.5f, -0.5f, -1, -0.25f},
     screen_point(28, 20)},
    // Past the view volume's sides, inside the guard band.
    {"past the sides", screen_point(-6, 2), screen_point(4, 40), screen_point(38, 30)},
};

int drawn_pixels(int clipping, int culling, const Vec4 &a, const Vec4 &b, const Vec4 &c) {
    GuardedFrame f(size, size);
    mat4_identity(&f.device.transform.combined);
    EXPECT_TRUE(device_set_clipping(&f.device, clipping));
    EXPECT_TRUE(device_set_culling(&f.device, culling));
    f.device.mode = MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR;
    f.device.foreground = 0x00FF00;
    const Vertex v[3] = {
        {a, {0, 0}, {1, 0, 0}, 1}, {b, {1, 0}, {0, 1, 0}, 1}, {c, {0, 1}, {0, 0, 1}, 1}};
    device_draw_triangle(&f.device, &v[0], &v[1], &v[2]);
    EXPECT_TRUE(f.guards_intact());
    return static_cast<int>(f.written().size());
}

TEST(Culling, DropsTheChosenFacingUnderEitherClipping) {
    const struct {
        int culling;
        bool front_drawn, back_drawn;
    } choices[] = {{CULL_NONE, true, true}, {CULL_BACK, true, false}, {CULL_FRONT, false, true}};
    for (const Case &s : shapes) {
        SCOPED_TRACE(s.what);
        const bool inside = &s == &shapes[0];
        EXPECT_EQ(cull_facing(&s.a, &s.b, &s.c), 1);
        for (int clipping : {CLIP_REJECT, CLIP_CUT})
            for (const auto &ch : choices) {
                SCOPED_TRACE(::testing::Message()
                             << "clipping " << clipping << ", culling " << ch.culling);
                // Under CLIP_REJECT only the triangle wholly inside is drawn at all.
                const bool shown = clipping == CLIP_CUT || inside;
                const int front = drawn_pixels(clipping, ch.culling, s.a, s.b, s.c);
                const int back = drawn_pixels(clipping, ch.culling, s.a, s.c, s.b);
                EXPECT_EQ(front > 0, shown && ch.front_drawn);
                EXPECT_EQ(back > 0, shown && ch.back_drawn);
                // What is drawn does not depend on the winding.
                if (front > 0 && back > 0) {
                    EXPECT_EQ(front, back);
                }
            }
    }
}

TEST(Culling, ATriangleWithoutAreaIsNeitherFrontNorBack) {
    // Corners in line on the screen, or two of them alike: the fill has no pixel, and the edges
    // are drawn under every culling choice.
    const Vec4 a = screen_point(4, 4), b = screen_point(16, 16), c = screen_point(28, 28);
    const int line = drawn_pixels(CLIP_REJECT, CULL_NONE, a, b, c);
    EXPECT_EQ(line, 50); // the 4-connected diagonal from (4, 4) to (28, 28), and (28, 29)
    for (int clipping : {CLIP_REJECT, CLIP_CUT})
        for (int culling : {CULL_NONE, CULL_BACK, CULL_FRONT}) {
            EXPECT_EQ(drawn_pixels(clipping, culling, a, b, c), line)
                << clipping << ", " << culling;
            EXPECT_EQ(drawn_pixels(clipping, culling, a, a, c), line)
                << clipping << ", " << culling;
        }
}

} // namespace
