// A triangle's fate from its corners (raster/stages/corners.h), the one rule every draw path asks:
// which corners drop a triangle, which make it cut and which let it be drawn whole, under each
// clipping and culling choice.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "math/mat4.h"
#include "raster/device.h"
#include "raster/stages/corners.h"

using namespace orrelin;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Corners of a 32 x 32 device whose combined matrix is the identity: a model point is its own
// clip-space point.
struct Fixture {
    Device device;
    Fixture() {
        device_init(&device, 32, 32, nullptr);
        mat4_identity(&device.transform.combined);
    }
    ~Fixture() { device_release(&device); }
    Corner corner(float x, float y, float z, float w) {
        Vertex v{};
        v.pos = {x, y, z, w};
        Corner c;
        corner_make(&device.transform, &v, &c, true);
        return c;
    }
};

TEST(CornersFate, EachCornerAndChoiceGivesOneFate) {
    Fixture f;
    // Counter-clockwise on the screen (the front) and its mirror (the back), wholly inside.
    const Vec4 front[3] = {{-0.5f, 0.5f, 0.5f, 1}, {-0.5f, -0.5f, 0.5f, 1}, {0.5f, -0.5f, 0.5f, 1}};
    const Vec4 back[3] = {front[0], front[2], front[1]};
    const Vec4 near_cut = {0.5f, -0.5f, -0.5f, 1}; // in front of the near plane
    const Vec4 far_out = {0, 0, 2, 1};             // beyond the far plane
    const Vec4 tiny_w = {0, 0, 0, 0x1p-140f};      // inside, but 1 / w overflows
    const Vec4 not_finite = {nan, 0, 0.5f, 1};
    const struct {
        const char *what;
        Vec4 c[3];
        int clipping, culling;
        TriangleFate fate;
    } cases[] = {
        {"inside", {front[0], front[1], front[2]}, CLIP_REJECT, CULL_NONE, TRIANGLE_WHOLE},
        {"inside, cut", {front[0], front[1], front[2]}, CLIP_CUT, CULL_NONE, TRIANGLE_WHOLE},
        {"front, back culled", {front[0], front[1], front[2]}, CLIP_REJECT, CULL_BACK,
         TRIANGLE_WHOLE},
        {"front culled", {front[0], front[1], front[2]}, CLIP_REJECT, CULL_FRONT, TRIANGLE_DROPPED},
        {"back culled", {back[0], back[1], back[2]}, CLIP_CUT, CULL_BACK, TRIANGLE_DROPPED},
        {"crossing, rejected", {front[0], front[1], near_cut}, CLIP_REJECT, CULL_NONE,
         TRIANGLE_DROPPED},
        {"crossing, cut", {front[0], front[1], near_cut}, CLIP_CUT, CULL_NONE, TRIANGLE_CUT},
        {"crossing, cut, culled", {front[0], near_cut, front[1]}, CLIP_CUT, CULL_BACK,
         TRIANGLE_DROPPED},
        {"all beyond the far plane", {far_out, far_out, far_out}, CLIP_CUT, CULL_NONE,
         TRIANGLE_DROPPED},
        {"not finite", {front[0], front[1], not_finite}, CLIP_CUT, CULL_NONE, TRIANGLE_DROPPED},
        {"no screen position", {front[0], front[1], tiny_w}, CLIP_CUT, CULL_NONE,
         TRIANGLE_DROPPED},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(device_set_clipping(&f.device, c.clipping));
        ASSERT_TRUE(device_set_culling(&f.device, c.culling));
        const Corner a = f.corner(c.c[0].x, c.c[0].y, c.c[0].z, c.c[0].w);
        const Corner b = f.corner(c.c[1].x, c.c[1].y, c.c[1].z, c.c[1].w);
        const Corner d = f.corner(c.c[2].x, c.c[2].y, c.c[2].z, c.c[2].w);
        EXPECT_EQ(corners_fate(&f.device, &a, &b, &d), c.fate) << c.what;
    }
}

} // namespace
