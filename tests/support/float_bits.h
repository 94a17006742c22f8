#pragma once

// A float's bit pattern and back. The core's results are bit-exact, so tests compare bits: NaN
// payloads, signed zeros and subnormals all show, and a failure prints the word that differs.

#include <bit>
#include <cstdint>

namespace test_support {

inline uint32_t bits_of(float f) {
    return std::bit_cast<uint32_t>(f);
}

inline float float_from_bits(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

} // namespace test_support
