// Watertight cutting: meshes that reach behind the camera and past every side of the view, drawn
// under CLIP_CUT, cover each pixel as often as the ray through its centre meets the surface
// between the near and the far plane. Each triangle is drawn alone to count the pixels it
// writes (no hole, no crack, no pixel twice, nothing outside the device); the whole mesh is then
// drawn at once on every fill path and thread count and must write the same pixels.
//
// The expected coverage is worked out in double precision from the device's own float matrices.
// Pixels whose centre lies within a small distance of the visible region's boundary (the lines
// where the near and far planes cut the surface) are left out of the exact checks; everywhere
// else the count must be exact.

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "math/mat4.h"
#include "raster/triangle.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "support/seeded_random.h"
#include "tests/support/threads.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::FrameOptions;
using test_support::GuardedFrame;

struct D3 {
    double x, y, z;
};
D3 operator+(D3 a, D3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(double s, D3 a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 cross(D3 a, D3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

using Triangle = std::array<Vertex, 3>;

Vertex corner(D3 p) {
    return {{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), 1},
            {0, 0},
            {1, 1, 1},
            1};
}

D3 position(const Vertex &v) {
    return {v.pos.x, v.pos.y, v.pos.z};
}

// A device under CLIP_CUT with the camera at eye looking at at, +z up.
struct Scene : GuardedFrame {
    Scene(int w, int h, D3 eye, D3 at, const FrameOptions &options = {})
        : GuardedFrame(w, h, options) {
        device_set_clipping(&device, CLIP_CUT);
        device.mode = MODE_COLOR;
        Vec4 e = {static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z),
                  1};
        Vec4 a = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z), 1};
        Vec4 up = {0, 0, 1, 1};
        mat4_look_at(&device.transform.view, &e, &a, &up);
        transform_update(&device.transform);
    }
    void draw(const Triangle &t) { device_draw_triangle(&device, &t[0], &t[1], &t[2]); }
};

// The world-space ray of the device's camera through the screen point (sx, sy), read from its
// float view and projection matrices: from the eye, one unit of view depth per unit of t.
struct Ray {
    D3 origin, dir;
};
Ray camera_ray(const Device *d, double sx, double sy) {
    const Mat4 &v = d->transform.view, &p = d->transform.projection;
    // View space x, y at depth 1 for the screen point: invert the projection's scales.
    const double ndc_x = sx / d->width * 2 - 1, ndc_y = 1 - sy / d->height * 2;
    const double vx = ndc_x / p.m[0][0], vy = ndc_y / p.m[1][1];
    // The view matrix's columns are the camera's axes in world space; its last row is the eye's
    // position in view space.
    const D3 right = {v.m[0][0], v.m[1][0], v.m[2][0]}, up = {v.m[0][1], v.m[1][1], v.m[2][1]};
    const D3 forward = {v.m[0][2], v.m[1][2], v.m[2][2]};
    const D3 t = {v.m[3][0], v.m[3][1], v.m[3][2]};
    const D3 eye = -1.0 * (t.x * right + t.y * up + t.z * forward);
    return {eye, vx * right + vy * up + forward};
}

// The view depths of the device's near and far planes, from its float projection.
void plane_depths(const Device *d, double *near_depth, double *far_depth) {
    const Mat4 &p = d->transform.projection;
    const double a = p.m[2][2], b = p.m[3][2]; // z_clip = a * depth + b, w = depth
    *near_depth = -b / a;
    *far_depth = b / (1 - a);
}

// How often each pixel is written when each triangle is drawn alone, on the reference path.
std::vector<int> coverage(int w, int h, D3 eye, D3 at, const std::vector<Triangle> &mesh) {
    Scene s(w, h, eye, at, {.fill = FILL_REFERENCE});
    std::vector<int> count(s.pixel_count(), 0);
    for (const Triangle &t : mesh) {
        s.reset(GuardedFrame::blank);
        s.draw(t);
        EXPECT_TRUE(s.guards_intact());
        for (size_t i = 0; i < s.pixel_count(); i++)
            if (s.pixels()[i] != GuardedFrame::blank) count[i]++;
    }
    return count;
}

// The whole mesh drawn at once writes the pixels some triangle writes alone, on every path and
// on one and several threads.
void expect_same_pixels_everywhere(int w, int h, D3 eye, D3 at, const std::vector<Triangle> &mesh,
                                   const std::vector<int> &count) {
    for (int path : test_support::available_fill_paths())
        for (int threads : {1, 3}) {
            Scene s(w, h, eye, at, {.fill = path});
            test_support::split_everything(&s.device, threads);
            for (const Triangle &t : mesh) s.draw(t);
            EXPECT_TRUE(s.guards_intact());
            int differ = 0;
            for (size_t i = 0; i < s.pixel_count(); i++)
                differ += (s.pixels()[i] != GuardedFrame::blank) != (count[i] > 0);
            EXPECT_EQ(differ, 0) << fill_path_name(path) << " on " << threads << " threads";
        }
}

// --- A plane seen from just above ---

// The ground z = 0 from -reach to reach on both axes, an n x n grid of squares, two triangles
// each; the squares grow from the middle outwards (a cube law), fine around the camera.
std::vector<Triangle> ground(int n, double reach) {
    auto coord = [&](int i) {
        const double s = 2.0 * i / n - 1;
        return reach * s * s * s;
    };
    std::vector<Triangle> mesh;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const Vertex a = corner({coord(i), coord(j), 0}),
                         b = corner({coord(i + 1), coord(j), 0});
            const Vertex c = corner({coord(i + 1), coord(j + 1), 0}),
                         d = corner({coord(i), coord(j + 1), 0});
            mesh.push_back({a, b, c});
            mesh.push_back({c, d, a});
        }
    return mesh;
}

// Whether the ground is in view at screen point (sx, sy): the ray meets it in front of the eye
// at a view depth between the near and far planes, within its reach.
bool ground_in_view(const Device *d, double sx, double sy, double reach) {
    const Ray r = camera_ray(d, sx, sy);
    if (r.dir.z == 0) return false;
    const double t = -r.origin.z / r.dir.z; // the view depth of the hit
    double near_depth, far_depth;
    plane_depths(d, &near_depth, &far_depth);
    const D3 hit = r.origin + t * r.dir;
    return t >= near_depth && t <= far_depth && std::fabs(hit.x) <= reach &&
           std::fabs(hit.y) <= reach;
}

TEST(ClipCoverage, APlaneSeenFromJustAboveCoversWhereItIsInView) {
    const double reach = 2000; // beyond the far plane on every side, and behind the eye
    const std::vector<Triangle> mesh = ground(40, reach);
    const struct {
        int w, h;
        D3 eye, at;
    } views[] = {
        {64, 48, {0.37, -0.21, 0.3}, {20, 3, -2.5}},       // just above, looking a little down
        {50, 70, {-1.3, 0.6, 0.05}, {-9, 14, -2.5}},       // almost on it, taller than wide
        {61, 33, {0.1, 0.2, 2.5}, {-3, -12, -4}},          // higher, the near line well in view
        {40, 40, {0.77, 0.31, 0.4}, {0.77, 40.31, -0.21}}, // along a grid line
        {48, 36, {0.5, 0.5, 300}, {600, 100, 0}},          // high: the far plane cuts it
    };
    for (const auto &v : views) {
        SCOPED_TRACE(::testing::Message() << v.w << "x" << v.h << " from (" << v.eye.x << ", "
                                          << v.eye.y << ", " << v.eye.z << ")");
        const std::vector<int> count = coverage(v.w, v.h, v.eye, v.at, mesh);
        Scene probe(v.w, v.h, v.eye, v.at);
        int checked = 0, in_view = 0;
        for (int y = 0; y < v.h; y++)
            for (int x = 0; x < v.w; x++) {
                const int n = count[static_cast<size_t>(y) * v.w + x];
                ASSERT_LE(n, 1) << "pixel (" << x << ", " << y << ") written twice";
                // Near the near or far line the answer turns on the last bits; leave it out.
                const double cx = x + 0.5, cy = y + 0.5, e = 0.02;
                const bool here = ground_in_view(&probe.device, cx, cy, reach);
                if (ground_in_view(&probe.device, cx, cy - e, reach) != here ||
                    ground_in_view(&probe.device, cx, cy + e, reach) != here ||
                    ground_in_view(&probe.device, cx - e, cy, reach) != here ||
                    ground_in_view(&probe.device, cx + e, cy, reach) != here)
                    continue;
                checked++;
                in_view += here;
                ASSERT_EQ(n, here ? 1 : 0) << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_GT(checked, v.w * v.h * 9 / 10);
        EXPECT_GE(in_view, 2 * v.w); // at least two rows' worth
        EXPECT_LT(in_view, checked);
        expect_same_pixels_everywhere(v.w, v.h, v.eye, v.at, mesh, count);
    }
}

// --- Closed surfaces around and through the camera ---

// A closed surface, star-shaped about centre: a latitude and longitude grid of directions, each
// corner at its own random radius between 0.8 and 1.2 times radius.
struct Surface {
    D3 centre;
    std::vector<Triangle> mesh;
};

Surface random_surface(Rng *rng, D3 centre, double radius) {
    const int rings = 9, around = 14;
    auto point = [&](double theta, double phi) {
        const double r = radius * (0.8 + 0.4 * rng->uniform(0, 1));
        return corner(centre + r * D3{std::sin(theta) * std::cos(phi),
                                      std::sin(theta) * std::sin(phi), std::cos(theta)});
    };
    const double pi = 3.14159265358979323846;
    const Vertex north = point(0, 0), south = point(pi, 0);
    std::vector<std::vector<Vertex>> ring(rings);
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < around; j++)
            ring[i].push_back(point(pi * (i + 1) / (rings + 1), 2 * pi * j / around));
    Surface s{centre, {}};
    for (int j = 0; j < around; j++) {
        const int k = (j + 1) % around;
        s.mesh.push_back({north, ring[0][j], ring[0][k]});
        for (int i = 0; i + 1 < rings; i++) {
            s.mesh.push_back({ring[i][j], ring[i + 1][j], ring[i + 1][k]});
            s.mesh.push_back({ring[i + 1][k], ring[i][k], ring[i][j]});
        }
        s.mesh.push_back({ring[rings - 1][k], ring[rings - 1][j], south});
    }
    return s;
}

// Where the ray from the surface's centre towards p meets the surface, as a multiple of p's
// distance: above 1 when p is inside.
double surface_reach(const Surface &s, D3 p) {
    const D3 dir = p - s.centre;
    double best = 0;
    for (const Triangle &t : s.mesh) {
        const D3 a = position(t[0]), e1 = position(t[1]) - a, e2 = position(t[2]) - a;
        const D3 q = cross(dir, e2);
        const double det = dot(e1, q);
        if (det == 0) continue;
        const D3 o = s.centre - a;
        const double u = dot(o, q) / det;
        const D3 r = cross(o, e1);
        const double v = dot(dir, r) / det, t_hit = dot(e2, r) / det;
        const double slack = -1e-9;
        if (u >= slack && v >= slack && u + v <= 1 - slack && t_hit > 0) best = t_hit;
    }
    return best;
}

TEST(ClipCoverage, ClosedSurfacesAroundAndThroughTheCamera) {
    // Along the ray through a pixel's centre the surface is crossed once for every time the
    // pixel is written, so the count is odd exactly when the ray's point on the near plane lies
    // inside the surface (the far plane is always well outside it). Around the camera that is
    // every pixel, exactly once; through it, the near plane cuts the surface.
    Rng rng(2024);
    const struct {
        const char *what;
        double radius, offset; // the eye's distance from the centre, as a share of radius
    } kinds[] = {
        {"around the camera", 4.0, 0.1},
        {"through the camera, eye just inside", 1.6, 0.75},
        {"through the near plane, eye just outside", 1.3, 1.35},
    };
    for (const auto &k : kinds)
        for (int round = 0; round < 3; round++) {
            SCOPED_TRACE(::testing::Message() << k.what << ", round " << round);
            const int w = 48 + 7 * round, h = 40 - 3 * round;
            const D3 centre = {rng.uniform(-2, 2), rng.uniform(-2, 2), rng.uniform(-2, 2)};
            const Surface s = random_surface(&rng, centre, k.radius);
            D3 dir = {rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-0.5f, 0.5f)};
            dir = (1 / std::sqrt(dot(dir, dir))) * dir;
            const D3 eye = centre + (k.offset * k.radius) * dir;
            // Looking across the centre, askew.
            const D3 at = centre + D3{rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)};
            const std::vector<int> count = coverage(w, h, eye, at, s.mesh);

            Scene probe(w, h, eye, at);
            double near_depth, far_depth;
            plane_depths(&probe.device, &near_depth, &far_depth);
            int checked = 0, odd = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const Ray r = camera_ray(&probe.device, x + 0.5, y + 0.5);
                    const double reach = surface_reach(s, r.origin + near_depth * r.dir);
                    ASSERT_GT(reach, 0);
                    if (std::fabs(reach - 1) < 2e-3) continue; // the near plane meets the surface
                    checked++;
                    const int n = count[static_cast<size_t>(y) * w + x];
                    odd += n % 2;
                    ASSERT_EQ(n % 2, reach > 1 ? 1 : 0)
                        << "pixel (" << x << ", " << y << ") written " << n << " times";
                    if (k.offset < 0.5) {
                        ASSERT_EQ(n, 1) << "pixel (" << x << ", " << y << ")";
                    }
                }
            EXPECT_GT(checked, w * h * 4 / 5);
            if (k.offset > 0.5) {
                EXPECT_GT(odd, 0);
                EXPECT_LT(odd, checked);
            }
            expect_same_pixels_everywhere(w, h, eye, at, s.mesh, count);
        }
}

} // namespace
