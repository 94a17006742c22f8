/*
 * Checks device_draw_triangle from clip-space corners down to stored pixels and depth. Expected
 * frames are built by calling the fill and line functions directly in screen space, while draw()
 * sends the same corners through the transform, so equal frames show that projection, mode
 * selection and drawing agree. Each canvas is a fresh 32 x 32 guarded frame, copied out before it
 * goes away. The later tests cover winding, rejected corners, depth and the device's outer edges.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "raster/fill.h"
#include "raster/triangle.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::GuardedFrame;

// On a 32 x 32 device with the combined matrix set to the identity, a model point is its own
// clip-space point and lands on screen ((x + 1) * 16, (1 - y) * 16).
constexpr int size = 32;

// Needed on each new canvas before device_draw_triangle, since every GuardedFrame has a Device of
// its own. The expected_ helpers do without it because they start from screen positions.
void use_clip_space(Device *d) {
    mat4_identity(&d->transform.combined);
}

// A corner at screen position (sx, sy) with depth z / w = 0.5 and clip-space w.
Vertex corner(float sx, float sy, float w = 1, Color color = {0.5f, 0.5f, 0.5f}) {
    // Inverts the screen mapping, then scales by w so that the perspective divide restores the
    // point. For corner(28, 4, 2), x and y are both 0.75 and the position is (1.5, 1.5, 1, 2);
    // dividing by 2 gives 0.75 again, which lands on (28, 4).
    const float x = sx / 16 - 1, y = 1 - sy / 16;
    return {{x * w, y * w, 0.5f * w, w}, {0, 0}, color, 1};
}

// Quarter-pixel positions become multiples of 1/64 in clip space, which floats hold exactly. The
// round trip to the screen therefore loses nothing and frames can be compared for equality.
const Vertex tri[3] = {corner(2.75f, 3.5f), corner(28.25f, 9.5f), corner(10.5f, 27.25f)};
// The default corner colour 0.5 gives 127.5 of 255, which is truncated to 0x7F in each channel.
constexpr uint32_t fill_color = 0x007F7F7F, line_color = 0x0000FF00, texel = 0x00123456;

std::vector<uint32_t> frame(const GuardedFrame &c) {
    return std::vector<uint32_t>(c.pixels(), c.pixels() + c.pixel_count());
}

// The fill made directly from screen vertices, and the three edges at truncated end points.
std::vector<uint32_t> expected_fill() {
    GuardedFrame c(size, size);
    c.device.mode = MODE_COLOR;
    const float xy[3][2] = {{2.75f, 3.5f}, {28.25f, 9.5f}, {10.5f, 27.25f}};
    Vertex s[3];
    for (int i = 0; i < 3; i++) {
        s[i] = {{xy[i][0], xy[i][1], 0.5f, 1}, {0, 0}, {0.5f, 0.5f, 0.5f}, 1};
        vertex_prepare(&s[i]);
    }
    Trapezoid t[2];
    // A triangle splits into at most two trapezoids, and only the n returned are filled.
    const int n = triangle_to_trapezoids(t, &s[0], &s[1], &s[2]);
    for (int i = 0; i < n; i++) device_fill_trapezoid(&c.device, &t[i]);
    return frame(c);
}

// Fractions are dropped, not rounded: (2.75, 3.5) becomes (2, 3) and (28.25, 9.5) becomes (28, 9).
std::vector<uint32_t> expected_lines() {
    GuardedFrame c(size, size);
    device_line(&c.device, 2, 3, 28, 9, line_color);
    device_line(&c.device, 2, 3, 10, 27, line_color);
    device_line(&c.device, 10, 27, 28, 9, line_color);
    return frame(c);
}

std::vector<uint32_t> draw(int mode, const Vertex &a, const Vertex &b, const Vertex &c,
                           bool *depth_touched = nullptr) {
    GuardedFrame canvas(size, size);
    use_clip_space(&canvas.device);
    // With a single texel, every texture coordinate reads the same colour, so a textured frame is
    // the plain fill with one colour exchanged.
    device_set_texture(&canvas.device, &texel, 4, 1, 1);
    canvas.device.mode = mode;
    canvas.device.foreground = line_color;
    device_draw_triangle(&canvas.device, &a, &b, &c);
    EXPECT_TRUE(canvas.guards_intact());
    // Untouched depth is 0, and a filled pixel stores 1 / w, which is above 0 for the triangles
    // drawn here, so any nonzero entry means a write.
    if (depth_touched) {
        *depth_touched = false;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++)
                if (canvas.device.depth_rows[y][x] != 0.0f) *depth_touched = true;
    }
    return frame(canvas);
}

std::vector<uint32_t> replace(std::vector<uint32_t> v, uint32_t from, uint32_t to) {
    for (uint32_t &p : v)
        if (p == from) p = to;
    return v;
}

// Lines laid over a fill.
std::vector<uint32_t> overlay(std::vector<uint32_t> under, const std::vector<uint32_t> &lines) {
    // A line pixel replaces the fill whatever its depth; blank pixels in the line frame let the
    // fill show through.
    for (size_t i = 0; i < under.size(); i++)
        if (lines[i] != GuardedFrame::blank) under[i] = lines[i];
    return under;
}

TEST(DeviceDrawTriangle, ModesSelectFillAndLines) {
    const std::vector<uint32_t> fill = expected_fill(), lines = expected_lines();
    const std::vector<uint32_t> blank(size * size, GuardedFrame::blank);
    // Without this, an expected fill that came out empty would let the comparisons below pass on
    // nothing.
    ASSERT_NE(fill, blank);
    EXPECT_EQ(fill[16 * size + 14], fill_color); // near the centroid

    bool depth = true;
    // device_fill_scanline stores depth even in mode 0, so untouched depth here shows that the
    // fill was skipped altogether, not merely drawn without colour.
    EXPECT_EQ(draw(0, tri[0], tri[1], tri[2], &depth), blank);
    EXPECT_FALSE(depth);
    EXPECT_EQ(draw(MODE_WIREFRAME, tri[0], tri[1], tri[2], &depth), lines);
    EXPECT_FALSE(depth); // lines neither test nor write depth
    EXPECT_EQ(draw(MODE_COLOR, tri[0], tri[1], tri[2], &depth), fill);
    EXPECT_TRUE(depth);
    const std::vector<uint32_t> textured = replace(fill, fill_color, texel);
    EXPECT_EQ(draw(MODE_TEXTURE, tri[0], tri[1], tri[2]), textured);
    EXPECT_EQ(draw(MODE_TEXTURE | MODE_COLOR, tri[0], tri[1], tri[2]), textured);
    EXPECT_EQ(draw(MODE_WIREFRAME | MODE_COLOR, tri[0], tri[1], tri[2]), overlay(fill, lines));
    EXPECT_EQ(draw(MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR, tri[0], tri[1], tri[2]),
              overlay(textured, lines));
}

// Both calls swap two corners of tri, which reverses its direction around the outline; neither
// direction is culled.
TEST(DeviceDrawTriangle, BothWindingsAreFilled) {
    const std::vector<uint32_t> fill = expected_fill();
    EXPECT_EQ(draw(MODE_COLOR, tri[0], tri[2], tri[1]), fill);
    EXPECT_EQ(draw(MODE_COLOR, tri[2], tri[1], tri[0]), fill);
}

TEST(DeviceDrawTriangle, LeavesItsVerticesAlone) {
    Vertex a = tri[0], b = tri[1], c = tri[2];
    GuardedFrame canvas(size, size);
    use_clip_space(&canvas.device);
    canvas.device.mode = MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR;
    device_draw_triangle(&canvas.device, &a, &b, &c);
    // A bytewise comparison also catches changes that == would miss, such as 0 turning into -0.
    EXPECT_EQ(std::memcmp(&a, &tri[0], sizeof a), 0);
    EXPECT_EQ(std::memcmp(&b, &tri[1], sizeof b), 0);
    EXPECT_EQ(std::memcmp(&c, &tri[2], sizeof c), 0);
}

TEST(DeviceDrawTriangle, ACornerOutsideOrNotFiniteDropsEverything) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The clip test alone does not stop the infinite corners: inf <= inf holds, but dividing inf
    // by inf would give NaN screen positions.
    const Vec4 bad[] = {
        {1.5f, 0, 0.5f, 1}, // right of the volume
        {0, 0, -0.1f, 1},   // in front of the near plane
        {0, 0, 0.5f, -1},   // behind the eye
        {nan, 0, 0.5f, 1},  // NaN fails every comparison of the clip test
        {0, 0, nan, 1},      {0, 0, 0.5f, nan},
        {inf, 0, 0.5f, inf}, // infinite, yet inside by the comparisons
        {0, -inf, inf, inf},
    };
    const std::vector<uint32_t> blank(size * size, GuardedFrame::blank);
    for (const Vec4 &p : bad)
        for (int i = 0; i < 3; i++) {
            // One bad corner at a time, in each position, with the other two valid: the triangle
            // is dropped whole rather than cut down to its visible part.
            Vertex v[3] = {tri[0], tri[1], tri[2]};
            v[i].pos = p;
            bool depth = true;
            EXPECT_EQ(draw(MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR, v[0], v[1], v[2], &depth),
                      blank)
                << "corner " << i << " at (" << p.x << ", " << p.y << ", " << p.z << ", " << p.w
                << ")";
            EXPECT_FALSE(depth);
        }
}

TEST(DeviceDrawTriangle, NearerSurfaceWinsInEitherOrder) {
    const Color red = {1, 0, 0}, blue = {0, 0, 1};
    const Vertex near_tri[3] = {corner(4, 4, 2, red), corner(28, 4, 2, red), corner(4, 28, 2, red)};
    const Vertex far_tri[3] = {corner(28, 28, 4, blue), corner(4, 28, 4, blue),
                               corner(28, 4, 4, blue)};
    std::vector<uint32_t> frames[2];
    for (int order = 0; order < 2; order++) {
        GuardedFrame c(size, size);
        use_clip_space(&c.device);
        c.device.mode = MODE_COLOR;
        const Vertex *first = order ? far_tri : near_tri, *second = order ? near_tri : far_tri;
        device_draw_triangle(&c.device, &first[0], &first[1], &first[2]);
        device_draw_triangle(&c.device, &second[0], &second[1], &second[2]);
        EXPECT_EQ(c.at(10, 10), 0x00FF0000u);
        EXPECT_EQ(c.at(25, 25), 0x000000FFu);
        // Depth holds 1 / w, not z / w, which is 0.5 for both triangles: w = 2 gives 0.5 and w = 4
        // gives 0.25, so larger means nearer.
        EXPECT_EQ(c.device.depth_rows[10][10], 0.5f);
        EXPECT_EQ(c.device.depth_rows[25][25], 0.25f);
        frames[order] = frame(c);
    }
    EXPECT_EQ(frames[0], frames[1]);
}

TEST(DeviceDrawTriangle, CornersOnTheRightAndBottomEdges) {
    // Clip (-1, -1), (1, -1), (1, 1) land on screen (0, 32), (32, 32), (32, 0): row j covers
    // columns 32 - j to 31, and no row or column past the device is touched.
    GuardedFrame c(size, size);
    use_clip_space(&c.device);
    c.device.mode = MODE_COLOR;
    // These corners lie exactly on the boundary of the clip volume, which counts as inside.
    const Vertex a = corner(0, 32), b = corner(32, 32), d = corner(32, 0);
    device_draw_triangle(&c.device, &a, &b, &d);
    // Row j holds j pixels, so the total is 0 + 1 + ... + 31 = 496.
    EXPECT_EQ(c.written().size(), 496u);
    for (int j = 0; j < size; j++) {
        // Row 0 is sampled at y = 0.5, where the slanted side is at x = 31.5. That is exactly the
        // centre of column 31, and a centre on the left side is not covered, so the row stays
        // blank.
        EXPECT_EQ(c.at(31, j), j ? fill_color : GuardedFrame::blank) << "row " << j;
        if (j) {
            EXPECT_EQ(c.at(31 - j, j), GuardedFrame::blank) << "row " << j;
        }
    }
    EXPECT_TRUE(c.guards_intact());
}

} // namespace
