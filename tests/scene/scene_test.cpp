/*
 * Tests the demo scene from its data to its pixels: the checker texture, the camera and world
 * matrices, and the drawing of cube faces. Matrices are compared with ones built here from the
 * same math calls, and drawn faces with corners projected through the device's own transform.
 * State stays in the device between calls, so the camera and world matrix have to be set before a
 * face is drawn or a corner projected. The face tests look at which pixels were written and, with
 * a texture that encodes its own coordinates, at which texel each one shows.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raster/triangle.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::GuardedFrame;

// Texel colours as 0xRRGGBB.
constexpr uint32_t orchid = 0xDA70D6, white = 0xFFFFFF;

// A texel is orchid when row / 32 + col / 32 is even. Row 100, column 200 gives 3 + 6 = 9, so
// white; row 255, column 255 gives 7 + 7 = 14, so orchid. The cases sit on both sides of the
// square borders, at 31 and 32.
TEST(SceneChecker, SquaresOf32WithOrchidTopLeft) {
    Device d;
    device_init(&d, 4, 4, nullptr);
    scene_make_checker(&d);
    const struct {
        int row, col;
        uint32_t color;
    } cases[] = {{0, 0, orchid},  {0, 31, orchid},  {0, 32, white},    {31, 0, orchid},
                 {32, 0, white},  {32, 32, orchid}, {31, 32, white},   {255, 255, orchid},
                 {0, 255, white}, {255, 0, white},  {100, 200, white}, {64, 96, white},
                 {64, 64, orchid}};
    for (const auto &c : cases)
        EXPECT_EQ(checker_texels[c.row * 256 + c.col], c.color) << c.row << ", " << c.col;

    EXPECT_EQ(d.tex_width, 256);
    EXPECT_EQ(d.tex_height, 256);
    // The factor for u is the last column, not the width, so u = 1 lands on column 255 and stays
    // inside the row.
    EXPECT_EQ(d.tex_max_u, 255.0f);
    // The rows point straight into checker_texels, so the device samples that array itself and not
    // a copy.
    for (int y = 0; y < 256; y++) ASSERT_EQ(d.texel_rows[y], checker_texels + 256 * y);
    EXPECT_EQ(device_sample(&d, 0, 0), orchid);
    EXPECT_EQ(device_sample(&d, 1, 0), white);
    device_release(&d);
}

TEST(SceneCamera, PlacesTheViewAndUpdatesTheCombinedMatrix) {
    Device d;
    device_init(&d, 320, 240, nullptr);
    device_clear(&d, 1);
    scene_place_camera(&d, 3, 0, 0);
    const Vec4 eye = {3, 0, 0, 1}, at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
    Mat4 view, combined;
    mat4_look_at(&view, &eye, &at, &up);
    EXPECT_EQ(std::memcmp(&d.transform.view, &view, sizeof view), 0);
    // Vectors are rows here, so the matrices multiply in the order they apply: world, view,
    // projection.
    mat4_mul(&combined, &view, &d.transform.projection); // world is still the identity
    EXPECT_EQ(std::memcmp(&d.transform.combined, &combined, sizeof combined), 0);

    scene_draw_cube(&d, 0.0f); // angle 0: the identity as world matrix
    Mat4 identity;
    mat4_identity(&identity);
    // Compared as numbers rather than bytes: a negative zero equals zero but has different bits,
    // and a rotation by 0 about an axis with negative parts may contain one.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(d.transform.world.m[r][c], identity.m[r][c]);
    EXPECT_EQ(std::memcmp(&d.transform.combined, &combined, sizeof combined), 0);

    // An angle other than 0 shows that drawing replaces the world matrix with a rotation about the
    // cube's fixed axis (-1, -0.5, 1).
    scene_draw_cube(&d, 1.0f);
    Mat4 rotation;
    mat4_rotation(&rotation, -1, -0.5f, 1, 1.0f);
    EXPECT_EQ(std::memcmp(&d.transform.world, &rotation, sizeof rotation), 0);
    device_release(&d);
}

// Projects a corner with whatever matrices the device holds now, so call it after the camera and
// world matrix are in place. The result is in pixels, where the centre of pixel (x, y) is at x +
// 0.5, y + 0.5.
Vec4 screen_of(const Device &d, int corner) {
    Vec4 clip, screen;
    transform_apply(&d.transform, &clip, &cube_mesh[corner].pos);
    transform_to_screen(&d.transform, &screen, &clip);
    return screen;
}

// Texel naming its own row and column.
uint32_t coordinate_texel(int row, int col) {
    // The row takes bits 8 to 15 and the column bits 0 to 7, which fits because both are below
    // 256. Row 128, column 5 becomes 0x8005, and a shift and a mask recover the two.
    return uint32_t(row) << 8 | uint32_t(col);
}

TEST(SceneFace, CornersMapToTheTextureCorners) {
    // Static because 65536 texels of four bytes are 256 KiB, a lot for a stack.
    static uint32_t texels[256 * 256];
    for (int r = 0; r < 256; r++)
        for (int c = 0; c < 256; c++) texels[r * 256 + c] = coordinate_texel(r, c);

    const int faces[][4] = {{3, 7, 4, 0}, {0, 1, 2, 3}};
    // From the first corner to the second the row changes, not the column: v selects the row and u
    // the column.
    const int corner_texel[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}; // row, column
    for (const auto &f : faces) {
        SCOPED_TRACE(::testing::Message() << "face " << f[0] << f[1] << f[2] << f[3]);
        GuardedFrame c(640, 480);
        scene_place_camera(&c.device, 3, 0, 0);
        // The pitch is in bytes: 256 texels of 4 bytes are 1024.
        device_set_texture(&c.device, texels, 1024, 256, 256);
        c.device.mode = MODE_TEXTURE;
        scene_draw_face(&c.device, f[0], f[1], f[2], f[3]);

        const auto hits = c.written();
        for (int k = 0; k < 4; k++) {
            // The covered pixel whose centre is nearest to the corner.
            const Vec4 s = screen_of(c.device, f[k]);
            auto distance = [&](std::pair<int, int> p) {
                return std::hypot(p.first + 0.5 - s.x, p.second + 0.5 - s.y);
            };
            const auto nearest = *std::min_element(hits.begin(), hits.end(), [&](auto p, auto q) {
                return distance(p) < distance(q);
            });
            // The tip of a corner may end between pixel centres, so the nearest covered pixel can
            // lie a little way off. The texel tolerance of 12 below allows for the same offset.
            EXPECT_LT(distance(nearest), 2.5);
            const uint32_t t = c.at(nearest.first, nearest.second);
            EXPECT_NEAR(int(t >> 8), corner_texel[k][0], 12) << "corner " << k;
            EXPECT_NEAR(int(t & 0xFF), corner_texel[k][1], 12) << "corner " << k;
        }
        EXPECT_TRUE(c.guards_intact());
    }

    // The z = 1 face is seen obliquely; its centre (0, 0, 1) lands on screen (160, 80), on the
    // shared diagonal two thirds of the way from the first corner, and shows the middle texel
    // (perspective-correct), not the texel two thirds along.
    GuardedFrame c(320, 240);
    scene_place_camera(&c.device, 3, 0, 0);
    device_set_texture(&c.device, texels, 1024, 256, 256);
    c.device.mode = MODE_TEXTURE;
    scene_draw_face(&c.device, 0, 1, 2, 3);
    const uint32_t t = c.at(160, 80);
    // Interpolating straight across the screen would give about two thirds of 255, or 170, far
    // outside 128 plus or minus 4.
    EXPECT_NEAR(int(t >> 8), 128, 4);
    EXPECT_NEAR(int(t & 0xFF), 128, 4);
}

using PixelSet = std::set<std::pair<int, int>>;

// As a set, so that overlap is a lookup and the union of two triangles can be compared directly.
PixelSet covered(const GuardedFrame &c) {
    const auto w = c.written();
    return PixelSet(w.begin(), w.end());
}

// Signed distance of point p from the line through a and b, positive on the side of inside.
double side(const Vec4 &a, const Vec4 &b, double px, double py, double orientation) {
    // Widened to double before subtracting, to keep rounding well below the 1e-3 tolerance used by
    // the caller.
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    // The cross product of the edge with the vector from a to p, divided by the edge's length, is
    // the distance in pixels. For a (0, 0), b (4, 0) and p (1, 2) it is 4 * 2 / 4 = 2.
    return orientation * (ex * (py - a.y) - ey * (px - a.x)) / std::hypot(ex, ey);
}

// Draws each face once whole and once as two separate triangles in frames of their own, since a
// single frame could not show a pixel that was drawn twice. The result is then checked against the
// geometry of the projected quad.
TEST(SceneFace, TwoTrianglesTileTheFaceWithoutGapOrOverlap) {
    const float angles[] = {1.0f, 0.37f, 2.5f};
    for (float angle : angles)
        for (const auto &f : cube_faces) {
            SCOPED_TRACE(::testing::Message()
                         << "angle " << angle << " face " << f[0] << f[1] << f[2] << f[3]);
            GuardedFrame whole(320, 240), first(320, 240), second(320, 240);
            GuardedFrame *all[3] = {&whole, &first, &second};
            for (GuardedFrame *c : all) {
                scene_place_camera(&c->device, 3.5f, 0, 0);
                scene_draw_cube(&c->device, angle); // sets the world matrix
                // Drawing the cube was only needed for its matrix; its pixels must go before the
                // face is drawn, or they would count as covered.
                c->reset(GuardedFrame::blank);
                c->device.mode = MODE_COLOR;
            }
            scene_draw_face(&whole.device, f[0], f[1], f[2], f[3]);
            Vertex p[4];
            // Copies, because the texture coordinates are overwritten next and the shared mesh
            // must keep its own.
            for (int k = 0; k < 4; k++) p[k] = cube_mesh[f[k]];
            p[0].uv = {0, 0};
            p[1].uv = {0, 1};
            p[2].uv = {1, 1};
            p[3].uv = {1, 0};
            device_draw_triangle(&first.device, &p[0], &p[1], &p[2]);
            // Shares the diagonal from p[2] to p[0] with the first triangle. Pixel centres near it
            // are where a gap or an overlap would show.
            device_draw_triangle(&second.device, &p[2], &p[3], &p[0]);

            const PixelSet a = covered(first), b = covered(second), both = covered(whole);
            // An empty triangle would pass the overlap check without testing anything. It also
            // means that a face turned away from the camera must still be drawn.
            ASSERT_FALSE(a.empty());
            ASSERT_FALSE(b.empty());
            for (const auto &px : a) EXPECT_EQ(b.count(px), 0u) << px.first << ", " << px.second;
            PixelSet u = a;
            u.insert(b.begin(), b.end());
            EXPECT_EQ(u, both);

            // Every pixel centre well inside the quad is covered, and none well outside it.
            Vec4 s[4];
            for (int k = 0; k < 4; k++) s[k] = screen_of(whole.device, f[k]);
            // Twice the signed area of the first three corners on screen. Its sign tells which way
            // round the corners run, which differs between faces seen from the front and from
            // behind.
            const double area = (double(s[1].x) - s[0].x) * (double(s[2].y) - s[0].y) -
                                (double(s[1].y) - s[0].y) * (double(s[2].x) - s[0].x);
            const double orientation = area > 0 ? 1 : -1;
            for (int y = 0; y < 240; y++)
                for (int x = 0; x < 320; x++) {
                    // Larger than any distance in the frame, so the first side replaces it. The
                    // smallest of the four signed distances is positive only inside the quad, as
                    // the quad is convex; the modulo closes the ring from corner 3 back to corner
                    // 0.
                    double inside = 1e9;
                    for (int k = 0; k < 4; k++)
                        inside = std::min(
                            inside, side(s[k], s[(k + 1) % 4], x + 0.5, y + 0.5, orientation));
                    const bool hit = both.count({x, y}) != 0;
                    // Reads as an implication: a pixel that was not hit must not lie more than
                    // 1e-3 inside. Closer to a side than that, rounding decides, and either
                    // outcome is accepted.
                    EXPECT_TRUE(hit || inside <= 1e-3) << "hole at " << x << ", " << y;
                    EXPECT_TRUE(!hit || inside >= -1e-3) << "spill at " << x << ", " << y;
                }
        }
}

} // namespace
