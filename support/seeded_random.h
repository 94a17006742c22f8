#pragma once

// Seeded random numbers for the tests and the benchmarks: splitmix64, the same sequence on every
// platform and standard library (the standard distributions are not). Recorded results (frame
// hashes, fuzz seeds, the benchmarks' triangle sets) depend on this exact sequence and on the
// formulas below; do not change them.

#include <cstdint>

namespace support {

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    // lo + (hi - lo) * t, t taken from the top 24 bits of next(): in lo..hi, with hi reached only
    // through rounding.
    float uniform(float lo, float hi) {
        const float t = static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
        return lo + (hi - lo) * t;
    }

    // 0..n-1 for n >= 1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t state_;
};

} // namespace support
