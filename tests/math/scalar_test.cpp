#include "math/scalar.h"
#include "math/convert.h"

#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using test_support::bits_of;

TEST(ClampInt, TestsTheLowerBoundFirst) {
    struct Case {
        int x, lo, hi, expected;
    };
    const Case cases[] = {
        {300, 0, 255, 255},
        {-1, 0, 255, 0},
        {0, 0, 255, 0},
        {255, 0, 255, 255},
        {128, 0, 255, 128},
        {INT_MIN, 0, 255, 0},
        {INT_MAX, 0, 255, 255},
        // Crossed bounds: lo for every x below lo, hi for every other x.
        {5, 10, 0, 10},
        {15, 10, 0, 0},
        {10, 10, 0, 0},
        {INT_MIN, 10, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clamp_int(c.x, c.lo, c.hi), c.expected) << c.x << " in " << c.lo << ".." << c.hi;
}

TEST(Lerp, DifferenceTimesTPlusA) {
    // t = 0 gives a exactly, even when b - a is huge.
    const float as[] = {0.1f, -3.75f, 1e-30f, 123456.78f};
    for (float a : as) {
        EXPECT_EQ(bits_of(lerp(a, 1e30f, 0.0f)), bits_of(a));
        EXPECT_EQ(bits_of(lerp(a, -7.0f, 0.0f)), bits_of(a));
    }
    // At t = 1 the difference 1e-8 - 1 rounds to -1, so the result is 0, not the 1e-8 that
    // a * (1 - t) + b * t would give.
    EXPECT_EQ(lerp(1.0f, 1e-8f, 1.0f), 0.0f);
    EXPECT_EQ(lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_EQ(lerp(2.0f, 4.0f, 2.0f), 6.0f); // t is not clamped
}

TEST(TruncToInt, TowardZeroAndDefinedForEveryFloat) {
    struct Case {
        float f;
        int expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {-0.5f, 0},
        {0.5f, 0},
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {2147483648.0f, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {-2147483904.0f, INT_MIN},
        {1e30f, INT_MAX},
        {-1e30f, INT_MIN},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(trunc_to_int(c.f), c.expected) << c.f;
}

TEST(SaturateToInt, ClampsToTheIntRange) {
    EXPECT_EQ(saturate_to_int(int64_t{INT_MAX} + 1), INT_MAX);
    EXPECT_EQ(saturate_to_int(int64_t{INT_MIN} - 1), INT_MIN);
    EXPECT_EQ(saturate_to_int(int64_t{INT_MAX} - int64_t{INT_MIN}), INT_MAX);
    EXPECT_EQ(saturate_to_int(-42), -42);
}

} // namespace
