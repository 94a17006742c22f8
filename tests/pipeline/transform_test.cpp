/*
 * Follows a point from model space to the screen: world, view and projection are multiplied into
 * one combined matrix, which takes the point to clip space, where it is coded against the view
 * volume, divided by w and scaled to the viewport. Tests write matrices straight into a Transform,
 * so combined stays stale until transform_update runs. Comparisons are exact where the last bit
 * matters, with a tolerance where the worked decimals are rounded.
 */
#include "pipeline/transform.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace orrelin;

namespace {

// Compares bytes, not values, so 0 and -0 count as different and a change in the last bit fails.
bool same(const Mat4 &a, const Mat4 &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Mat4 identity() {
    Mat4 m;
    mat4_identity(&m);
    return m;
}

TEST(TransformInit, QuarterTurnProjectionWithFloatAspect) {
    Transform ts;
    transform_init(&ts, 960, 720);
    Mat4 expected;
    mat4_perspective(&expected, 1.5707963f, 1.3333334f, 1.0f, 500.0f);
    EXPECT_TRUE(same(ts.projection, expected));
    EXPECT_EQ(ts.projection.m[0][0], 0.75000006f); // not 1.0000001, as an integer aspect would give
    // World and view start as the identity, so combined equals the projection and is usable before
    // the first transform_update.
    EXPECT_TRUE(same(ts.combined, ts.projection));
    EXPECT_TRUE(same(ts.world, identity()));
    EXPECT_TRUE(same(ts.view, identity()));
    EXPECT_EQ(ts.viewport_w, 960.0f);
    EXPECT_EQ(ts.viewport_h, 720.0f);
}

// Bits from the lowest: z < 0, z > w, x < -w, x > w, y < -w, y > w. (2, 2, 2, 1) sets 2 + 8 + 32 =
// 42. With w = -1 the range turns inside out: x = 0 is both below 1 and above -1, so both x bits
// are set.
TEST(TransformClipCode, OneBitPerPlane) {
    struct Case {
        Vec4 v;
        int code;
    };
    const Case cases[] = {
        {{1, -1, 0, 1}, 0}, // on the planes is inside
        {{-1, 1, 1, 1}, 0},         {{0, 0, -0.001f, 1}, 1},
        {{0, 0, 1.001f, 1}, 2},     {{-1.001f, 0, 0.5f, 1}, 4},
        {{1.001f, 0, 0.5f, 1}, 8},  {{0, -1.001f, 0.5f, 1}, 16},
        {{0, 1.001f, 0.5f, 1}, 32}, {{2, 2, 2, 1}, 42},
        {{0, 0, 0.5f, -1}, 62},                        // behind the eye
        {{3, 0, 0.5f, -1}, 58},     {{0, 0, 0, 0}, 0}, // with w = 0 only the origin is inside
        {{0, 0, 0.001f, 0}, 2},     {{0.001f, 0, 0, 0}, 8},
        {{0, -0.001f, 0, 0}, 16},
    };
    for (const Case &c : cases)
        EXPECT_EQ(transform_clip_code(&c.v), c.code)
            << "(" << c.v.x << ", " << c.v.y << ", " << c.v.z << ", " << c.v.w << ")";
}

TEST(TransformToScreen, ViewportMappingWithYDown) {
    Transform ts;
    transform_init(&ts, 960, 720);
    struct Case {
        Vec4 clip, screen;
    };
    const Case cases[] = {
        {{0, 0, 0.5f, 1}, {480, 360, 0.5f, 1}},
        {{-1, 1, 0, 1}, {0, 0, 0, 1}},
        {{1, -1, 1, 1}, {960, 720, 1, 1}},
        {{1, 1, 1, 2}, {720, 180, 0.5f, 1}},
        {{-2, 4, 2, 4}, {240, 0, 0.5f, 1}},
        {{2.5f, 0, 1.5f, 3}, {880, 360, 0.5f, 1}}, // 2.5 * (1 / 3), not 2.5 / 3 (879.99994)
    };
    for (const Case &c : cases) {
        // The 7s expose a field left unwritten; in_place checks that input and output may be the
        // same vector. For (1, 1, 1, 2), x is (0.5 + 1) * 480 = 720.
        Vec4 out = {7, 7, 7, 7}, in_place = c.clip;
        transform_to_screen(&ts, &out, &c.clip);
        transform_to_screen(&ts, &in_place, &in_place);
        EXPECT_EQ(out.x, c.screen.x);
        EXPECT_EQ(out.y, c.screen.y);
        EXPECT_EQ(out.z, c.screen.z);
        EXPECT_EQ(out.w, 1.0f);
        EXPECT_EQ(std::memcmp(&out, &in_place, sizeof out), 0);
    }
}

TEST(TransformStage, CombinedMatrixWorkedExample) {
    Transform ts;
    transform_init(&ts, 960, 720);
    const Vec4 eye = {3, 0, 0, 1}, at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
    mat4_look_at(&ts.view, &eye, &at, &up);
    transform_update(&ts);

    // Points are row vectors, so the last row is the translation. World x = 1 gives clip w = 3 - 1
    // = 2, the distance in front of the eye.
    const float rows[4][4] = {
        {0, 0, -1.002004f, -1}, {-0.75f, 0, 0, 0}, {0, 1.0f, 0, 0}, {0, 0, 2.004008f, 3}};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(ts.combined.m[r][c], rows[r][c], 1e-6f);

    struct Case {
        Vec4 world, clip, screen;
    };
    const Case cases[] = {
        {{1, -1, -1, 1}, {0.75f, -1.0f, 1.002004f, 2}, {660, 540, 0.501002f, 1}},
        {{0, 0, 0, 1}, {0, 0, 2.004008f, 3}, {480, 360, 0.668003f, 1}},
    };
    for (const Case &c : cases) {
        Vec4 clip, screen;
        transform_apply(&ts, &clip, &c.world);
        EXPECT_NEAR(clip.x, c.clip.x, 1e-6f);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-6f);
        EXPECT_NEAR(clip.z, c.clip.z, 1e-6f);
        EXPECT_EQ(clip.w, c.clip.w);
        EXPECT_EQ(transform_clip_code(&clip), 0);
        transform_to_screen(&ts, &screen, &clip);
        EXPECT_NEAR(screen.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(screen.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(screen.z, c.screen.z, 1e-6f);
        EXPECT_EQ(screen.w, 1.0f);
    }

    // The other order, projection x view x world, is a different matrix.
    Mat4 wrong;
    mat4_mul(&wrong, &ts.projection, &ts.view);
    mat4_mul(&wrong, &wrong, &ts.world);
    EXPECT_FALSE(same(wrong, ts.combined));
}

TEST(TransformUpdate, AppliesWorldFirstAndOnlyWhenCalled) {
    Transform ts;
    transform_init(&ts, 4, 4);
    // With no projection the order is readable: (0 + 1) * 2 = 2, while scaling first would leave
    // 1.
    mat4_identity(&ts.projection);
    mat4_scaling(&ts.view, 2, 2, 2);
    transform_update(&ts);
    const Mat4 view = ts.view, projection = ts.projection;

    mat4_translation(&ts.world, 1, 0, 0);
    const Vec4 origin = {0, 0, 0, 1};
    Vec4 p;
    transform_apply(&ts, &p, &origin); // still the old combined
    EXPECT_EQ(p.x, 0.0f);

    transform_update(&ts);
    EXPECT_TRUE(same(ts.view, view));
    EXPECT_TRUE(same(ts.projection, projection));
    transform_apply(&ts, &p, &origin); // translated, then scaled
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.w, 1.0f);

    Vec4 q = origin;
    transform_apply(&ts, &q, &q);
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

} // namespace
