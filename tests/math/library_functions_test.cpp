// The C library's double sin, cos, tan and sqrt, rounded to float as the core uses them: the
// rotation and projection matrices, and vector lengths. Libraries differ in their double results
// (glibc's are correctly rounded, musl's, which emscripten uses, are not always), but a frame
// depends only on the float each result rounds to. These hashes, recorded on x86-64 with glibc,
// pin those floats over a spread of every sign and exponent, so that a platform whose library
// rounds a float differently fails here, by name, before any frame differs.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/float_bits.h"

namespace {

using test_support::bits_of;
using test_support::float_from_bits;

// FNV-1a over the float results of f for every 4099th bit pattern (about a million inputs,
// both signs, every exponent, the infinities and NaNs among them). Every NaN hashes alike: no
// frame depends on a payload.
template <typename F> uint64_t hash_over_floats(F f) {
    uint64_t hash = 1469598103934665603ull;
    for (uint64_t pattern = 0; pattern <= 0xFFFFFFFFull; pattern += 4099) {
        const float x = float_from_bits(static_cast<uint32_t>(pattern));
        const float y = static_cast<float>(f(static_cast<double>(x)));
        const uint32_t bits = std::isnan(y) ? 0x7FC00000u : bits_of(y);
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}

TEST(LibraryFunctions, RoundToTheFloatsRecordedOnX86_64) {
    struct Case {
        const char *name;
        double (*f)(double);
        uint64_t expected;
    };
    const Case cases[] = {
        {"sin", [](double x) { return std::sin(x); }, 0x89443d1006d762c6ull},
        {"cos", [](double x) { return std::cos(x); }, 0x6a647572abdabc92ull},
        {"tan", [](double x) { return std::tan(x); }, 0xe69651d474f7e512ull},
        {"sqrt", [](double x) { return std::sqrt(x); }, 0x7b37e3c20191337dull},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hash_over_floats(c.f), c.expected) << "(float)" << c.name << "((double)x)";
}

} // namespace
