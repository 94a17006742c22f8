#pragma once

// A float's bit pattern and back. The core's results are bit-exact, so tests compare bits: NaN
// payloads, signed zeros and subnormals all show, and a failure prints the word that differs.
// Copied with memcpy rather than std::bit_cast, which emscripten's older libc++ lacks.

#include <cstdint>
#include <cstring>

namespace test_support {

inline uint32_t bits_of(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

inline float float_from_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

} // namespace test_support
