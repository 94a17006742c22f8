// The decimal reader rounds to the nearest float by integer arithmetic; glibc's strtof is
// correctly rounded, so on this build the two must agree on every input, and the worked cases
// hold everywhere.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/decimal.h"
#include "support/seeded_random.h"
#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::bits_of;

bool read(const std::string &text, float *out) {
    return orrelin::decimal_to_float(text.data(), text.data() + text.size(), out);
}

float expect_reads(const std::string &text) {
    float f = 0;
    EXPECT_TRUE(read(text, &f)) << text;
    return f;
}

TEST(Decimal, RoundsToTheNearestFloat) {
    struct Case {
        const char *text;
        uint32_t bits;
    };
    const Case cases[] = {
        {"0", 0x00000000u},
        {"-0", 0x80000000u},
        {"-0.0e5", 0x80000000u},
        {"1", 0x3F800000u},
        {"+1.", 0x3F800000u},
        {".5", 0x3F000000u},
        {"0.1", 0x3DCCCCCDu},
        {"3.4028235e38", 0x7F7FFFFFu},  // the largest float
        {"3.40282356e38", 0x7F7FFFFFu}, // still nearer to it than to 2^128
        {"3.4028236e38", 0x7F800000u},  // at least halfway to 2^128: infinity
        {"1e39", 0x7F800000u},
        {"-1e400", 0xFF800000u},
        {"1.17549435e-38", 0x00800000u}, // the smallest normal
        {"1.4e-45", 0x00000001u},        // the smallest subnormal
        {"7.1e-46", 0x00000001u},        // above half of it
        {"7e-46", 0x00000000u},          // below half of it
        {"1e-400", 0x00000000u},
        {"16777217", 0x4B800000u}, // halfway: to the even neighbour, 16777216
        {"16777219", 0x4B800002u}, // halfway: to 16777220
        {"16777217.000000000000000000000000001", 0x4B800001u}, // just above halfway: up
        {"0.000000000000000000000000000000000000000000001401298464324817070923729583289916131280",
         0x00000001u},
        {"00000000000000000000000000000000000012.5e-1", 0x3FA00000u},
    };
    for (const Case &c : cases) EXPECT_EQ(bits_of(expect_reads(c.text)), c.bits) << c.text;
}

TEST(Decimal, RefusesWhatIsNotADecimalNumber) {
    for (const char *text : {"", "+", "-", ".", "e5", "1e", "1e+", "--1", "1.2.3", "0x10", "nan",
                             "inf", "-inf", " 1", "1 ", "1,5", "1e5x", "١"}) {
        float f = 42;
        EXPECT_FALSE(read(text, &f)) << text;
        EXPECT_EQ(f, 42) << text;
    }
}

// Random decimals of every length and exponent, against the C library's correctly rounded reader.
TEST(Decimal, AgreesWithACorrectlyRoundedReader) {
    Rng rng(19);
    for (int i = 0; i < 200000; i++) {
        std::string text = rng.below(2) ? "-" : "";
        const int digits = 1 + static_cast<int>(rng.below(i % 10 == 0 ? 120 : 12));
        const int point = static_cast<int>(rng.below(static_cast<uint32_t>(digits + 1)));
        for (int k = 0; k < digits; k++) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + rng.below(10));
        }
        const int exponent = static_cast<int>(rng.below(100)) - 60;
        text.append("e").append(std::to_string(exponent));
        float mine = 0;
        ASSERT_TRUE(read(text, &mine)) << text;
        const float theirs = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(bits_of(mine), bits_of(theirs)) << text;
    }
}

// Every float's shortest round-trip text reads back as that float.
TEST(Decimal, ReadsBackEveryPrintedFloat) {
    Rng rng(23);
    char text[64];
    for (int i = 0; i < 100000; i++) {
        const uint32_t bits = static_cast<uint32_t>(rng.next()) & 0x7FFFFFFFu;
        const float f = test_support::float_from_bits(bits);
        if (!std::isfinite(f)) continue;
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
        ASSERT_EQ(bits_of(expect_reads(text)), bits) << text;
    }
}

TEST(Decimal, ReadsWholeNumbersInARange) {
    long long v = 0;
    auto read_int = [&](const char *t, long long lo, long long hi) {
        return orrelin::decimal_to_int(t, t + std::strlen(t), lo, hi, &v);
    };
    EXPECT_TRUE(read_int("0", 0, 5) && v == 0);
    EXPECT_TRUE(read_int("-12", -20, 5) && v == -12);
    EXPECT_TRUE(read_int("9007199254740992", 0, 1ll << 53) && v == (1ll << 53));
    for (const char *bad : {"", "-", "6", "1.0", "1e2", "+1", " 1", "99999999999999999999"})
        EXPECT_FALSE(read_int(bad, -5, 5)) << bad;
}

} // namespace
