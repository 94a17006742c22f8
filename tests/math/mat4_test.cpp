/*
 * Checks the matrix functions against values worked out by hand, under the convention that a point
 * is a row vector multiplied from the left, so translation sits in row 3. Results whose exact bits
 * matter go through a bitwise comparison, those where the sign of a zero is left open through a
 * numeric one, and the quarter turns through a small tolerance. One table of two-matrix operations
 * serves both the value test and the test that lets an output overlap its inputs.
 */
#include "math/mat4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using test_support::bits_of;

// Bitwise comparison tells -0 from +0, which == would accept, and lets a NaN match a NaN with the
// same payload.
void expect_same(const Mat4 &got, const Mat4 &expected) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(bits_of(got.m[r][c]), bits_of(expected.m[r][c]))
                << "[" << r << "][" << c << "] " << got.m[r][c] << " vs " << expected.m[r][c];
}

// Equal as numbers (+0 == -0).
void expect_equal(const Mat4 &got, const Mat4 &expected) {
    // A NaN entry fails here whatever was expected, since NaN compares unequal even to itself.
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(got.m[r][c], expected.m[r][c]) << "[" << r << "][" << c << "]";
}

Mat4 identity() {
    Mat4 m;
    mat4_identity(&m);
    return m;
}

// Two matrices with no zeros and no symmetry, so that any mixing of a half-written output shows.
const Mat4 ma = {{{1, 2, 3, 4}, {-5, 6, 7, 8}, {9, -10, 11, 12}, {13, 14, -15, 16}}};
const Mat4 mb = {{{0.5f, -1, 2, 3}, {4, 0.25f, -6, 7}, {8, 9, 1.5f, -11}, {12, 13, 14, 2}}};

// In a x b, a acts on the point first. Through t x s the origin moves to x = 1 and is then doubled
// to 2; through s x t the scaling leaves it at 0 and the move gives 1.
TEST(Mat4Mul, AppliesTheLeftMatrixFirst) {
    Mat4 t, s, ts, st;
    mat4_translation(&t, 1, 0, 0);
    mat4_scaling(&s, 2, 2, 2);
    mat4_mul(&ts, &t, &s);
    mat4_mul(&st, &s, &t);
    const Vec4 origin = {0, 0, 0, 1};
    Vec4 p;
    mat4_apply(&p, &origin, &ts);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(p.w, 1.0f);
    mat4_apply(&p, &origin, &st);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.w, 1.0f);
}

// The operations on two matrices (scaling takes the factor -0.5 in place of a second matrix).
using Mat4Op = void (*)(Mat4 *, const Mat4 *, const Mat4 *);
// Adapts the scalar operation to the shared signature; the second matrix is ignored.
void scale_by_minus_half(Mat4 *out, const Mat4 *a, const Mat4 *) {
    mat4_scale(out, a, -0.5f);
}

// The entries picked are 7 + -6 = 1 for add, 16 - 2 = 14 for sub and -10 * -0.5 = 5 for scale.
const struct Mat4Case {
    const char *name;
    Mat4Op op;
    int row, col;
    float value; // of op(ma, mb) at [row][col], by hand
} mat4_cases[] = {
    {"mul", mat4_mul, 0, 0, 80.5f}, // 1*0.5 + 2*4 + 3*8 + 4*12
    {"add", mat4_add, 1, 2, 1.0f},
    {"sub", mat4_sub, 3, 3, 14.0f},
    {"scale", scale_by_minus_half, 2, 1, 5.0f},
};

TEST(Mat4Ops, WorkedValues) {
    for (const Mat4Case &c : mat4_cases) {
        Mat4 out;
        c.op(&out, &ma, &mb);
        // Exact equality is fair because the inputs are small multiples of 1/4, so no product or
        // sum here is rounded.
        EXPECT_EQ(out.m[c.row][c.col], c.value) << c.name;
    }
    // The whole of row 0 of a x b: 1*row0 + 2*row1 + 3*row2 + 4*row3 of b.
    Mat4 ab;
    mat4_mul(&ab, &ma, &mb);
    const float row0[4] = {80.5f, 78.5f, 50.5f, -8.0f};
    for (int c = 0; c < 4; c++) EXPECT_EQ(ab.m[0][c], row0[c]);
}

// Each operation gives the same bits when its output is its first input, its second, or both.
TEST(Mat4Ops, OutputMayBeAnInput) {
    for (const Mat4Case &c : mat4_cases) {
        SCOPED_TRACE(c.name);
        Mat4 ab, aa;
        // The reference results go to separate matrices, so no input is overwritten while they are
        // computed.
        c.op(&ab, &ma, &mb);
        c.op(&aa, &ma, &ma);
        Mat4 a = ma, b = mb;
        c.op(&a, &a, &b);
        expect_same(a, ab);
        // The call before overwrote a, so it is restored before each further use. b needs no
        // restoring: it is still mb here, and is not read after the next call overwrites it.
        a = ma;
        c.op(&b, &a, &b);
        expect_same(b, ab);
        a = ma;
        c.op(&a, &a, &a);
        expect_same(a, aa);
    }
}

TEST(Mat4Apply, RowVectorOnTheLeftWithAllFourComponents) {
    Mat4 t;
    mat4_translation(&t, 5, -6, 7);
    Vec4 dir = {1, 2, 3, 0};
    mat4_apply(&dir, &dir, &t); // out = v; w = 0 ignores the translation
    EXPECT_EQ(dir.x, 1.0f);
    EXPECT_EQ(dir.y, 2.0f);
    EXPECT_EQ(dir.z, 3.0f);
    EXPECT_EQ(dir.w, 0.0f);

    // With w = 0.5 the last row counts by half, and the result is not divided by w. Column 3, for
    // example, gives 1*4 - 2*8 + 3*12 + 0.5*16 = 32.
    const Vec4 v = {1, -2, 3, 0.5f};
    Vec4 out, in_place = v;
    mat4_apply(&out, &v, &ma);
    mat4_apply(&in_place, &in_place, &ma);
    // x = 1*1 + -2*-5 + 3*9 + 0.5*13, and so on per column.
    EXPECT_EQ(out.x, 44.5f);
    EXPECT_EQ(out.y, -33.0f);
    EXPECT_EQ(out.z, 14.5f);
    EXPECT_EQ(out.w, 32.0f);
    EXPECT_EQ(std::memcmp(&out, &in_place, sizeof out), 0);
}

// Positive angles turn x to y about z, y to z about x, and z to x about y. The float angle is not
// exactly pi/2, so its cosine is not quite 0 and x, y and z need a tolerance; w must stay exactly
// 1.
TEST(Mat4Rotation, QuarterTurnsFollowTheRightHandRule) {
    struct Case {
        float ax, ay, az;
        Vec4 from, to;
    };
    const Case cases[] = {
        {0, 0, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {1, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {0, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        Mat4 m;
        mat4_rotation(&m, c.ax, c.ay, c.az, 1.5707963f);
        Vec4 p;
        mat4_apply(&p, &c.from, &m);
        EXPECT_NEAR(p.x, c.to.x, 1e-6f);
        EXPECT_NEAR(p.y, c.to.y, 1e-6f);
        EXPECT_NEAR(p.z, c.to.z, 1e-6f);
        EXPECT_EQ(p.w, 1.0f);
    }
}

// A zero axis has no direction, so each angle must give the identity rather than NaN from dividing
// by its length. The last case has a usable axis but no turn.
TEST(Mat4Rotation, DegenerateAxisAndAngleGiveIdentity) {
    const float angles[] = {0.0f, 0.5f, 1.5707963f, -3.0f, 100.0f};
    for (float theta : angles) {
        Mat4 m;
        mat4_rotation(&m, 0, 0, 0, theta);
        expect_equal(m, identity());
    }
    Mat4 m;
    mat4_rotation(&m, -1, -0.5f, 1, 0.0f);
    expect_equal(m, identity());
}

// Length 2 is a power of two, so bringing the axis to unit length is exact and the bits can be
// compared.
TEST(Mat4Rotation, AxisLengthDoesNotMatter) {
    Mat4 unit, longer;
    mat4_rotation(&unit, 0, 0, 1, 0.7f);
    mat4_rotation(&longer, 0, 0, 2, 0.7f);
    expect_same(longer, unit);
}

TEST(Mat4LookAt, WorkedExample) {
    const Vec4 eye = {3, 0, 0, 1}, at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
    Mat4 m;
    mat4_look_at(&m, &eye, &at, &up);
    // Columns 0 to 2 hold the right, up and viewing axes: (0, -1, 0), (0, 0, 1) and (-1, 0, 0).
    // Row 3 holds their negated dot products with the eye, hence the two -0 entries and -(3 * -1)
    // = 3.
    const Mat4 expected = {{{0, 0, -1, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {-0.0f, -0.0f, 3, 1}}};
    expect_same(m, expected);

    struct Case {
        Vec4 world, view;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 3, 1}},
        {{0, 1, 0, 1}, {-1, 0, 3, 1}}, // left of the centre
        {{0, 0, 1, 1}, {0, 1, 3, 1}},  // above it
    };
    for (const Case &c : cases) {
        Vec4 p;
        mat4_apply(&p, &c.world, &m);
        EXPECT_EQ(p.x, c.view.x);
        EXPECT_EQ(p.y, c.view.y);
        EXPECT_EQ(p.z, c.view.z);
        EXPECT_EQ(p.w, c.view.w);
    }
}

TEST(Mat4LookAt, ReadsOnlyXyzOfItsInputs) {
    // The w values 9, -4 and 0 would change the result if they entered a difference, length or dot
    // product.
    const Vec4 eye = {3, 0, 0, 9}, at = {0, 0, 0, -4}, up = {0, 0, 1, 0};
    const Vec4 eye1 = {3, 0, 0, 1}, at1 = {0, 0, 0, 1}, up1 = {0, 0, 1, 1};
    Mat4 m, m1;
    mat4_look_at(&m, &eye, &at, &up);
    mat4_look_at(&m1, &eye1, &at1, &up1);
    expect_same(m, m1);
}

TEST(Mat4LookAt, DegenerateCamerasAreNotReported) {
    // Looking along the up direction: the right axis has length 0, so columns 0 and 1 vanish.
    const Vec4 eye = {0, 0, 3, 1}, at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
    Mat4 m;
    mat4_look_at(&m, &eye, &at, &up);
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(m.m[r][0], 0.0f);
        EXPECT_EQ(m.m[r][1], 0.0f);
    }
    // The vanished axes still go through the negated dot product with the eye, which leaves -0 in
    // row 3.
    EXPECT_TRUE(std::signbit(m.m[3][0]));
    EXPECT_TRUE(std::signbit(m.m[3][1]));
    EXPECT_EQ(m.m[2][2], -1.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);

    // Eye on the target: everything but m[3][3] is zero.
    const Vec4 same = {2, -1, 4, 1};
    // The viewing direction itself has length 0 here, so column 2 vanishes along with the other
    // two.
    mat4_look_at(&m, &same, &same, &up);
    Mat4 expected;
    mat4_zero(&expected);
    expected.m[3][3] = 1;
    expect_equal(m, expected);
}

// The float angle lies just below pi/2, so the tangent of its half rounds to just under 1 and the
// reciprocal to 1.0000001. The depth entries map z = 1 to 0 and z = 500 to 500, which is 1 after
// division by w' = z.
TEST(Mat4Perspective, WorkedExampleInSinglePrecision) {
    Mat4 m;
    mat4_perspective(&m, 1.5707963f, 960.0f / 720.0f, 1.0f, 500.0f);
    Mat4 expected;
    mat4_zero(&expected);
    expected.m[0][0] = 0.75000006f;
    expected.m[1][1] = 1.0000001f;
    expected.m[2][2] = 500.0f / 499.0f;
    expected.m[3][2] = -500.0f / 499.0f;
    expected.m[2][3] = 1.0f;
    expect_same(m, expected);
    // Guards the expected literals: they must differ from the ideal 0.75 and 1, or the test would
    // not pin the single-precision rounding.
    EXPECT_NE(m.m[0][0], 0.75f);
    EXPECT_NE(m.m[1][1], 1.0f);

    // f = 1 / t first, then f / aspect: 1 / (t * aspect) would give 1.39130723 here.
    Mat4 other;
    mat4_perspective(&other, 0.8f, 1.7f, 1.0f, 500.0f);
    EXPECT_EQ(other.m[0][0], 1.39130712f);

    // A view-space point (x, y, z, 1) gets w' = z.
    const Vec4 v = {1, 2, 7, 1};
    Vec4 p;
    mat4_apply(&p, &v, &m);
    EXPECT_EQ(p.w, 7.0f);
}

// Arguments are not rejected: each division by zero shows up as an infinity in the matrix, so a
// caller has to keep zf apart from zn, and the aspect and angle away from 0.
TEST(Mat4Perspective, DegenerateArgumentsGiveNonFiniteEntries) {
    Mat4 m;
    mat4_perspective(&m, 1.0f, 1.0f, 5.0f, 5.0f); // zf = zn
    EXPECT_TRUE(std::isinf(m.m[2][2]));
    EXPECT_FALSE(std::isfinite(m.m[3][2]));
    mat4_perspective(&m, 1.0f, 0.0f, 1.0f, 500.0f); // aspect 0
    EXPECT_TRUE(std::isinf(m.m[0][0]));
    mat4_perspective(&m, 0.0f, 1.0f, 1.0f, 500.0f); // tangent 0
    EXPECT_TRUE(std::isinf(m.m[1][1]));
}

// Offsets belong in row 3, where a point's w = 1 picks them up; scaling leaves m[3][3] at 1 so
// that w is unchanged.
TEST(Mat4Builders, TranslationAndScalingKeepTheLastRowRules) {
    Mat4 t, s;
    mat4_translation(&t, 1, 2, 3);
    mat4_scaling(&s, 4, 5, 6);
    Mat4 et = identity(), es = identity();
    et.m[3][0] = 1;
    et.m[3][1] = 2;
    et.m[3][2] = 3;
    es.m[0][0] = 4;
    es.m[1][1] = 5;
    es.m[2][2] = 6;
    expect_same(t, et);
    expect_same(s, es);
}

} // namespace
