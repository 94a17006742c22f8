#include "tests/golden/golden_hash.h"

#include <cstring>

namespace {
constexpr uint64_t prime = 0x100000001b3ull;
}

void golden_hash_add(GoldenHash *hash, const void *data, size_t bytes) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    uint64_t h = hash->value;
    size_t i = 0;
    // Two 4-byte values to a word, the first as its low half: the same word on either byte order.
    for (; i + 8 <= bytes; i += 8) {
        uint32_t low, high;
        std::memcpy(&low, p + i, 4);
        std::memcpy(&high, p + i + 4, 4);
        h = (h ^ (low | uint64_t{high} << 32)) * prime;
        h ^= h >> 29;
    }
    // A last single value a byte at a time, its low byte first; then any bytes left over.
    if (i + 4 <= bytes) {
        uint32_t value;
        std::memcpy(&value, p + i, 4);
        for (int b = 0; b < 32; b += 8) h = (h ^ ((value >> b) & 0xFF)) * prime;
        i += 4;
    }
    for (; i < bytes; i++) h = (h ^ p[i]) * prime;
    hash->value = h;
}
