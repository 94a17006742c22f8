#include "tests/golden/golden_hash.h"

#include <cstring>

namespace {
constexpr uint64_t prime = 0x100000001b3ull;
}

void golden_hash_add(GoldenHash *hash, const void *data, size_t bytes) {
    const unsigned char *p = static_cast<const unsigned char *>(data);
    uint64_t h = hash->value;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * prime;
        h ^= h >> 29;
    }
    for (; i < bytes; i++) h = (h ^ p[i]) * prime;
    hash->value = h;
}
