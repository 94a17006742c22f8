/*
 * Checks the Vec4 operations on results worked out by hand, mostly bit for bit. The binary
 * operations share one table of inputs and expected results, run first into a separate output and
 * then over each input in turn. The remaining tests cover dot product, length and normalization,
 * above all what each does with w and with lengths too small to square.
 */
#include "math/vec4.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using test_support::bits_of;

// Compares bits, not values, so 0 and -0 count as different and w must match too.
void expect_same(const Vec4 &got, const Vec4 &expected) {
    EXPECT_EQ(bits_of(got.x), bits_of(expected.x)) << got.x << " vs " << expected.x;
    EXPECT_EQ(bits_of(got.y), bits_of(expected.y)) << got.y << " vs " << expected.y;
    EXPECT_EQ(bits_of(got.z), bits_of(expected.z)) << got.z << " vs " << expected.z;
    EXPECT_EQ(bits_of(got.w), bits_of(expected.w)) << got.w << " vs " << expected.w;
}

using BinaryOp = void (*)(Vec4 *, const Vec4 *, const Vec4 *);
// Fixes t at 0.25 so that the lerp fits BinaryOp: x becomes 1 + 3 * 0.25 = 1.75.
void lerp_third(Vec4 *out, const Vec4 *a, const Vec4 *b) {
    vec4_lerp(out, a, b, 0.25f);
}

struct BinaryCase {
    const char *name;
    BinaryOp op;
    Vec4 expected; // for a = (1, 2, 3, 5), b = (4, 6, 11, 7)
};

const Vec4 a0 = {1, 2, 3, 5};
const Vec4 b0 = {4, 6, 11, 7};
const BinaryCase binary_cases[] = {
    {"add", vec4_add, {5, 8, 14, 1}},
    {"sub", vec4_sub, {-3, -4, -8, 1}},
    // (2*11 - 3*6, 3*4 - 1*11, 1*6 - 2*4)
    {"cross", vec4_cross, {4, 1, -2, 1}},
    {"lerp", lerp_third, {1.75f, 3.0f, 5.0f, 1}},
};

TEST(Vec4Binary, ResultsSetWToOne) {
    for (const BinaryCase &c : binary_cases) {
        SCOPED_TRACE(c.name);
        // No expected result contains a 9, so a component the operation fails to write shows up.
        Vec4 out = {9, 9, 9, 9};
        c.op(&out, &a0, &b0);
        expect_same(out, c.expected);
    }
}

TEST(Vec4Binary, OutputMayBeEitherInput) {
    for (const BinaryCase &c : binary_cases) {
        SCOPED_TRACE(c.name);
        Vec4 a = a0, b = b0;
        c.op(&a, &a, &b);
        expect_same(a, c.expected);
        // The call above overwrote a; b still holds b0.
        a = a0;
        c.op(&b, &a, &b);
        expect_same(b, c.expected);
    }
    // Storing x = 0 before computing z = 1 * 1 - 0 * 0 would lose the 1 and give z = 0.
    Vec4 x = {1, 0, 0, 3}, y = {0, 1, 0, 4};
    vec4_cross(&x, &x, &y);
    expect_same(x, {0, 0, 1, 1});
}

TEST(Vec4, DotAndLengthIgnoreW) {
    const Vec4 v = {3, 4, 0, 100};
    EXPECT_EQ(vec4_length(&v), 5.0f);
    const Vec4 u = {1, 2, 3, 1000}, w = {4, -5, 6, 1000};
    EXPECT_EQ(vec4_dot(&u, &w), 12.0f);
}

TEST(Vec4Normalize, MultipliesByTheReciprocalAndKeepsW) {
    Vec4 v = {3, 0, 4, 7};
    vec4_normalize(&v);
    expect_same(v, {0.6f, 0, 0.8f, 7});

    // The length of (3, 0, 14) is 14.3178215; 3 * (1 / L) and 3 / L differ in the last bit.
    Vec4 u = {3, 0, 14, -2};
    vec4_normalize(&u);
    EXPECT_EQ(u.x, 0.209529072f);
    EXPECT_NE(u.x, 3.0f / 14.3178215f);
    EXPECT_EQ(u.w, -2.0f);
}

TEST(Vec4Normalize, ZeroLengthLeavesTheVectorAlone) {
    const Vec4 cases[] = {
        {0, 0, 0, 5},
        {-0.0f, 0, -0.0f, -1},
        {1e-30f, 0, 0, 1}, // the squared length underflows to 0
        {0, -1e-30f, 1e-30f, 2},
    };
    for (const Vec4 &c : cases) {
        Vec4 v = c;
        vec4_normalize(&v);
        expect_same(v, c);
    }
    // A subnormal squared length is not 0, so the vector is scaled.
    Vec4 tiny = {1e-20f, 0, 0, 3};
    // The square, about 1e-40, is subnormal and keeps fewer significant bits, hence the tolerance
    // instead of an exact comparison.
    vec4_normalize(&tiny);
    EXPECT_NEAR(tiny.x, 1.0f, 1e-4f);
    EXPECT_EQ(tiny.w, 3.0f);
}

} // namespace
