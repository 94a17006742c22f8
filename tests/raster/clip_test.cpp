// Cutting triangles at the view volume (clip_triangle) and drawing under CLIP_CUT: the cut
// polygons and their corners, the watertight rule, the guard band, the boundary lines, triangles
// wholly inside drawing the bits of CLIP_REJECT, and corners that are huge, tiny or not finite.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/stages/clip.h"
#include "raster/fill.h"
#include "raster/triangle.h"
#include "tests/support/fill_paths.h"
#include "tests/support/float_bits.h"
#include "tests/support/guarded_frame.h"
#include "support/seeded_random.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::bits_of;
using test_support::FrameOptions;
using test_support::GuardedFrame;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// --- clip_triangle ---

Vertex at(float x, float y, float z, float w, float u = 0, float v = 0) {
    return {{x, y, z, w}, {u, v}, {u, v, 0.5f}, 1};
}

ClipPolygon cut(const Vertex &a, const Vertex &b, const Vertex &c) {
    ClipPolygon p;
    EXPECT_EQ(clip_triangle(&p, &a, &b, &c, &a.pos, &b.pos, &c.pos), p.count);
    return p;
}

// The ten fields of a corner as bits, so that corners compare exactly (and -0 differs from 0).
std::vector<uint32_t> bits(const Vertex &v) {
    std::vector<uint32_t> out(sizeof v / 4);
    std::memcpy(out.data(), &v, sizeof v);
    return out;
}

std::vector<std::vector<uint32_t>> corner_bits(const ClipPolygon &p) {
    std::vector<std::vector<uint32_t>> out;
    for (int i = 0; i < p.count; i++) out.push_back(bits(p.corners[i]));
    return out;
}

TEST(ClipTriangle, CutsAtTheNearAndFarPlanesWithInterpolatedCorners) {
    // The cuts fall half way along their edges (distances 0.5 and -0.5), so every cut corner is
    // the exact midpoint of its edge's ends: position, w, uv and colour.
    const Vertex behind = at(-1.5f, 1.5f, -0.5f, 3, 0, 1), a = at(0.5f, 0.5f, 0.5f, 1, 1, 0);
    const Vertex b = at(0.5f, -0.5f, 0.5f, 1, 1, 1), beyond = at(0.5f, 0.25f, 1.5f, 1, 0.5f, 0);
    auto mid = [](const Vertex &p, const Vertex &q) {
        Vertex m = p;
        m.pos = {(p.pos.x + q.pos.x) / 2, (p.pos.y + q.pos.y) / 2, (p.pos.z + q.pos.z) / 2,
                 (p.pos.w + q.pos.w) / 2};
        m.uv = {(p.uv.u + q.uv.u) / 2, (p.uv.v + q.uv.v) / 2};
        m.color = {(p.color.r + q.color.r) / 2, (p.color.g + q.color.g) / 2,
                   (p.color.b + q.color.b) / 2};
        return m;
    };
    const struct {
        const char *what;
        Vertex a, b, c;
        std::vector<Vertex> polygon;
    } cases[] = {
        {"wholly inside: the corners untouched", a, b, at(0, 0, 0, 1), {a, b, at(0, 0, 0, 1)}},
        {"one corner behind the near plane: a quad",
         behind,
         a,
         b,
         {mid(a, behind), a, b, mid(b, behind)}},
        {"two corners behind: a triangle",
         a,
         behind,
         at(-1.5f, -1.5f, -0.5f, 3),
         {a, mid(a, behind), mid(a, at(-1.5f, -1.5f, -0.5f, 3))}},
        {"beyond the far plane: a quad", a, b, beyond, {a, b, mid(b, beyond), mid(a, beyond)}},
        {"a corner on the near plane is kept once",
         at(0, 0.5f, 0, 1),
         behind,
         a,
         {at(0, 0.5f, 0, 1), mid(a, behind), a}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ClipPolygon p = cut(c.a, c.b, c.c);
        ASSERT_EQ(p.count, static_cast<int>(c.polygon.size()));
        for (int i = 0; i < p.count; i++) EXPECT_EQ(bits(p.corners[i]), bits(c.polygon[i])) << i;
    }

    // Across both planes: a pentagon, each cut corner on its plane.
    const ClipPolygon p = cut(behind, beyond, b);
    ASSERT_EQ(p.count, 5);
    EXPECT_EQ(bits(p.corners[3]), bits(b));
    for (int i : {0, 4}) EXPECT_EQ(p.corners[i].pos.z, 0.0f) << i;
    for (int i : {1, 2}) EXPECT_NEAR(p.corners[i].pos.z, p.corners[i].pos.w, 1e-6f) << i;
}

TEST(ClipTriangle, NothingLeftBeyondOnePlane) {
    EXPECT_EQ(cut(at(0, 0, -1, 1), at(1, 0, -2, 1), at(0, 1, -0.5f, 2)).count, 0);
    EXPECT_EQ(cut(at(0, 0, 3, 1), at(1, 0, 2, 1), at(0, 1, 5, 2)).count, 0);
    // Past a guard plane (x > 2w) on every corner.
    EXPECT_EQ(cut(at(3, 0, 0.5f, 1), at(5, 1, 0.5f, 1), at(9, -1, 1, 2)).count, 0);
    // Behind the eye: w < 0 puts every corner outside the guard planes too.
    EXPECT_EQ(cut(at(0, 0, 0.5f, -1), at(0.1f, 0, 0.5f, -1), at(0, 0.1f, 0.5f, -2)).count, 0);
}

TEST(ClipTriangle, GuardPlanesCutOnlyFarOutside) {
    // Within the guard band (|x| <= 2w) the sides of the view volume are not cut.
    const Vertex a = at(-1.9f, 0, 0.5f, 1), b = at(1.9f, 1.5f, 0.5f, 1), c = at(0, -1.9f, 0.5f, 1);
    const ClipPolygon kept = cut(a, b, c);
    ASSERT_EQ(kept.count, 3);
    EXPECT_EQ(corner_bits(kept), (std::vector{bits(a), bits(b), bits(c)}));
    // Past it, the cut corner lands on the guard plane: x = 2w, here t = 0.5 exactly.
    const ClipPolygon cut_right = cut(at(0, 0, 0.5f, 1), at(4, 0, 0.5f, 1), at(0, 1, 0.5f, 1));
    ASSERT_EQ(cut_right.count, 4);
    EXPECT_EQ(cut_right.corners[1].pos.x, 2.0f);
    EXPECT_EQ(cut_right.corners[1].pos.w, 1.0f);
}

// Every way of naming the same triangle, both windings and every starting corner, gives the same
// corners to the bit: each edge is cut from its inside end, whatever its direction in the
// triangle. A neighbour that shares an edge therefore cuts it at the same points.
TEST(ClipTriangle, TheCutsOfAnEdgeDoNotDependOnItsDirection) {
    Rng rng(0xC11Bu);
    int cut_triangles = 0;
    for (int i = 0; i < 3000; i++) {
        // Corners around the eye, some behind it, some far outside the guard band; one in ten
        // triangles is huge enough to be cut in scaled form.
        const float scale = i % 10 == 0 ? 1e30f : 1.0f;
        Vertex v[3];
        for (Vertex &c : v) {
            const float w = rng.uniform(-3, 8);
            c = at(rng.uniform(-12, 12) * scale, rng.uniform(-12, 12) * scale,
                   rng.uniform(-3, 9) * scale, w * scale, rng.uniform(0, 1), rng.uniform(0, 1));
        }
        const ClipPolygon forward = cut(v[0], v[1], v[2]);
        std::vector<std::vector<uint32_t>> expected = corner_bits(forward);
        std::sort(expected.begin(), expected.end());
        if (forward.count > 3) cut_triangles++;
        const int orders[][3] = {{1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
        for (const auto &o : orders) {
            std::vector<std::vector<uint32_t>> got = corner_bits(cut(v[o[0]], v[o[1]], v[o[2]]));
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, expected) << "triangle " << i << ", order " << o[0] << o[1] << o[2];
        }
    }
    EXPECT_GT(cut_triangles, 500);
}

TEST(ClipTriangle, HugeCornersAreCutWithoutOverflow) {
    const float big = 3e38f;
    const Vertex cases[][3] = {
        {at(big, 0, -big, big), at(-big, big, big, big), at(0, -big, 0.5f, 1)},
        {at(-big, -big, big * 0.5f, big * 0.5f), at(big, big, -big, big), at(1, 1, 1, 2)},
        {at(big, big, big, big), at(-big, -big, -big, big), at(0, 0, 0.5f, 1)},
        {at(0, 0, -big, 1), at(1e-30f, 0, 1e-30f, 1e-30f), at(0, 1e-38f, 0.5f, 1)},
    };
    for (const auto &c : cases) {
        const ClipPolygon p = cut(c[0], c[1], c[2]);
        EXPECT_GE(p.count, 3);
        for (int i = 0; i < p.count; i++) {
            const Vec4 &q = p.corners[i].pos;
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                        std::isfinite(q.w))
                << i;
            // On or inside every plane, up to the rounding of the cut.
            const float slack = 1e-6f * std::max(std::fabs(q.w), std::fabs(q.z));
            EXPECT_GE(q.z, -slack);
            EXPECT_LE(q.z, q.w + slack);
        }
    }
}

// --- Drawing under CLIP_CUT ---

// On a 32 x 32 device with the combined matrix set to the identity, a model point is its own
// clip-space point and lands on screen ((x / w + 1) * 16, (1 - y / w) * 16).
constexpr int size = 32;
constexpr uint32_t line_color = 0x0000FF00;

std::vector<uint32_t> pixels(const GuardedFrame &f) {
    return {f.pixels(), f.pixels() + f.pixel_count()};
}

struct Canvas : GuardedFrame {
    explicit Canvas(int clipping, int mode, int fill = test_support::any_fill, int w = size,
                    int h = size)
        : GuardedFrame(w, h, FrameOptions{.fill = fill}) {
        mat4_identity(&device.transform.combined);
        EXPECT_TRUE(device_set_clipping(&device, clipping));
        device.mode = mode;
        device.foreground = line_color;
    }
    void draw(const Vertex &a, const Vertex &b, const Vertex &c) {
        device_draw_triangle(&device, &a, &b, &c);
    }
};

// The fill of screen-space triangles straight through the setup, as triangle drawing makes it:
// each corner (screen x, screen y, z / w, clip w) with its plain uv and colour.
std::vector<uint32_t> direct_fill(const std::vector<std::vector<Vertex>> &triangles, int mode) {
    Canvas c(CLIP_REJECT, mode);
    for (const auto &t : triangles) {
        Vertex s[3];
        for (int i = 0; i < 3; i++) {
            s[i] = t[i];
            vertex_prepare(&s[i]);
        }
        Trapezoid traps[2];
        const int n = triangle_to_trapezoids(traps, &s[0], &s[1], &s[2]);
        for (int k = 0; k < n; k++) device_fill_trapezoid(&c.device, &traps[k]);
    }
    return pixels(c);
}

// A screen vertex for direct_fill from a clip-space corner on the 32 x 32 device.
Vertex on_screen(const Vertex &clip) {
    Vertex s = clip;
    const float rhw = 1.0f / clip.pos.w;
    s.pos = {((clip.pos.x * rhw + 1.0f) * size) * 0.5f, ((1.0f - clip.pos.y * rhw) * size) * 0.5f,
             clip.pos.z * rhw, clip.pos.w};
    return s;
}

TEST(ClipCut, ANearCutFillsThePolygonAndOutlinesItsBoundary) {
    // The corner behind the near plane is cut off half way along both its edges: the quad
    // (12, 8), (24, 8), (24, 24), (12, 12) on screen, as a fan from its first corner.
    const Vertex behind = at(-1.5f, 1.5f, -0.5f, 3, 0, 1), a = at(0.5f, 0.5f, 0.5f, 1, 1, 0);
    const Vertex b = at(0.5f, -0.5f, 0.5f, 1, 1, 1);
    const ClipPolygon quad = cut(behind, a, b);
    ASSERT_EQ(quad.count, 4);
    std::vector<Vertex> s;
    for (int i = 0; i < 4; i++) s.push_back(on_screen(quad.corners[i]));
    EXPECT_EQ(s[0].pos.x, 12.0f);
    EXPECT_EQ(s[0].pos.y, 8.0f);
    EXPECT_EQ(s[3].pos.x, 12.0f);
    EXPECT_EQ(s[3].pos.y, 12.0f);

    for (int mode : {int{MODE_COLOR}, MODE_TEXTURE | MODE_COLOR}) {
        Canvas c(CLIP_CUT, mode);
        c.draw(behind, a, b);
        EXPECT_EQ(pixels(c), direct_fill({{s[0], s[1], s[2]}, {s[0], s[2], s[3]}}, mode));
        EXPECT_TRUE(c.guards_intact());
    }

    // The wireframe is the quad's four sides, the side along the near plane included, and not
    // the diagonal (12, 8)-(24, 24) between the fan's two triangles.
    Canvas lines(CLIP_CUT, MODE_WIREFRAME);
    lines.draw(behind, a, b);
    Canvas expected(CLIP_REJECT, 0);
    device_line(&expected.device, 12, 8, 24, 8, line_color);
    device_line(&expected.device, 24, 8, 24, 24, line_color);
    device_line(&expected.device, 24, 24, 12, 12, line_color);
    device_line(&expected.device, 12, 12, 12, 8, line_color);
    EXPECT_EQ(pixels(lines), pixels(expected));
    EXPECT_NE(lines.at(18, 16), line_color); // on the diagonal

    // Under CLIP_REJECT nothing at all.
    Canvas rejected(CLIP_REJECT, MODE_WIREFRAME | MODE_COLOR);
    rejected.draw(behind, a, b);
    EXPECT_TRUE(rejected.written().empty());
}

TEST(ClipCut, TrianglesCrossingOnlyTheSidesAreDrawnWholeWithinTheGuardBand) {
    // Screen x from -8 to 40 and y from -12 to 44 on the 32 x 32 device: past the view volume's
    // sides but inside the guard band, so not cut: the fill is the one the setup makes of the
    // whole triangle, and the lines run from the truncated corners, off the device in part.
    const Vertex t[3] = {at(-1.5f, 1.25f, 0.5f, 1, 0, 0), at(1.5f, 0.5f, 0.25f, 1, 1, 0),
                         at(0.25f, -1.75f, 0.75f, 1, 0, 1)};
    std::vector<Vertex> s = {on_screen(t[0]), on_screen(t[1]), on_screen(t[2])};
    Canvas fill(CLIP_CUT, MODE_COLOR);
    fill.draw(t[0], t[1], t[2]);
    EXPECT_EQ(pixels(fill), direct_fill({s}, MODE_COLOR));

    Canvas lines(CLIP_CUT, MODE_WIREFRAME);
    lines.draw(t[0], t[1], t[2]);
    Canvas expected(CLIP_REJECT, 0);
    device_line(&expected.device, -8, -4, 40, 8, line_color);
    device_line(&expected.device, 40, 8, 20, 44, line_color);
    device_line(&expected.device, 20, 44, -8, -4, line_color);
    EXPECT_EQ(pixels(lines), pixels(expected));
    EXPECT_TRUE(lines.guards_intact());
}

TEST(ClipCut, ATriangleFarBeyondTheGuardBandCoversTheDevice) {
    // Corners a thousand device widths out: cut at the guard planes, the rest covers every pixel
    // once, and its lines run along the guard planes, off the device.
    const Vertex t[3] = {at(-2000, -2000, 0.5f, 1), at(2000, -2000, 0.5f, 1), at(0, 4000, 0.5f, 1)};
    for (int path : test_support::available_fill_paths()) {
        Canvas c(CLIP_CUT, MODE_COLOR | MODE_WIREFRAME, path);
        c.draw(t[0], t[1], t[2]);
        SCOPED_TRACE(fill_path_name(path));
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) ASSERT_EQ(c.at(x, y), 0x0000007Fu) << x << ", " << y;
        EXPECT_TRUE(c.guards_intact());
    }
}

TEST(ClipCut, TrianglesWhollyInsideDrawTheBitsOfReject) {
    // Random triangles inside the view volume, corners on its planes included, in every mode on
    // every path: frames and depth equal to the bit under both choices.
    Rng rng(77);
    for (int path : test_support::available_fill_paths())
        for (int mode = 0; mode < 8; mode++) {
            Canvas reject(CLIP_REJECT, mode, path, 37, 23), cut(CLIP_CUT, mode, path, 37, 23);
            for (int i = 0; i < 60; i++) {
                Vertex v[3];
                for (Vertex &c : v) {
                    const float w = rng.uniform(1, 9);
                    float x = rng.uniform(-1, 1), y = rng.uniform(-1, 1), z = rng.uniform(0, 1);
                    if (rng.below(4) == 0) x = rng.below(2) ? 1.0f : -1.0f;
                    if (rng.below(4) == 0) y = rng.below(2) ? 1.0f : -1.0f;
                    if (rng.below(6) == 0) z = rng.below(2) ? 1.0f : 0.0f;
                    c = {{x * w, y * w, z * w, w},
                         {rng.uniform(0, 1), rng.uniform(0, 1)},
                         {rng.uniform(0, 1), rng.uniform(0, 1), rng.uniform(0, 1)},
                         1};
                }
                reject.draw(v[0], v[1], v[2]);
                cut.draw(v[0], v[1], v[2]);
            }
            ASSERT_EQ(pixels(cut), pixels(reject)) << fill_path_name(path) << ", mode " << mode;
            ASSERT_EQ(cut.depth_bits(), reject.depth_bits());
            if (mode & (MODE_TEXTURE | MODE_COLOR)) {
                EXPECT_NE(cut.depth_bits(), std::vector<uint32_t>(cut.pixel_count(), 0u));
            }
            EXPECT_EQ(cut.written().empty(),
                      (mode & MODE_WIREFRAME) == 0 && (mode & (MODE_TEXTURE | MODE_COLOR)) == 0);
        }
}

TEST(ClipCut, ExtremeCornersNeverWriteOutsideNorReachTheFillAsNonFinite) {
    const float big = std::numeric_limits<float>::max(), tiny = 1e-40f;
    const Vec4 extreme[] = {
        {big, 0, 0.5f, 1},      {0, -big, big, big},
        {-big, big, -big, big}, {big, big, big, big},
        {0, 0, -big, tiny},     {tiny, tiny, 0, tiny},
        {0, 0, 0, 0},           {1, 1, 1, -tiny},
        {nan, 0, 0.5f, 1},      {0, 0, nan, 1},
        {0, 0, 0.5f, nan},      {inf, 0, 0.5f, inf},
        {0, -inf, inf, inf},    {1e20f, -1e20f, -1e20f, 1e-20f},
        {3e-39f, 0, 1, 1},
    };
    const Vec4 ordinary[] = {{0.5f, 0.5f, 0.5f, 1}, {-0.5f, 0.2f, -2, 1}, {0, -0.7f, 3, 2}};
    for (int path : test_support::available_fill_paths()) {
        Canvas c(CLIP_CUT, MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR, path);
        for (const Vec4 &e : extreme)
            for (const Vec4 &f : extreme)
                for (int k = 0; k < 3; k++) {
                    Vertex v[3] = {at(0, 0, 0, 1, 0.5f, 0.5f), at(0, 0, 0, 1, 1, 0),
                                   at(0, 0, 0, 1, 0, 1)};
                    v[k].pos = e;
                    v[(k + 1) % 3].pos = f;
                    v[(k + 2) % 3].pos = ordinary[k];
                    c.draw(v[0], v[1], v[2]);
                    ASSERT_TRUE(c.guards_intact());
                }
        // Whatever was drawn went through the fill with a finite, positive 1 / w.
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const float d = c.depth(x, y);
                ASSERT_TRUE(std::isfinite(d) && d >= 0.0f) << x << ", " << y << ": " << d;
            }
        EXPECT_FALSE(c.written().empty());
    }
}

} // namespace
