#pragma once

#include <cstddef>
#include <cstdint>

// The hash of every golden case. A case adds its buffers one after another; each buffer is read
// as 4-byte values in the machine's own order, two to an 8-byte word with the first as the low
// half, each word folded in by h = (h ^ word) * 0x100000001b3 and then h ^= h >> 29; a last lone
// value is folded in a byte at a time from its low byte, as any further bytes are, by
// h = (h ^ byte) * 0x100000001b3. So both byte orders give the same hash. The
// start value is 0xcbf29ce484222325. Where a buffer ends matters: the same bytes split
// differently hash differently.
//
// Every step is a bijection of h, so two runs whose buffers differ in a single word always hash
// apart: one changed pixel, depth value or guard word cannot go unseen.
struct GoldenHash {
    uint64_t value = 0xcbf29ce484222325ull;
};

void golden_hash_add(GoldenHash *hash, const void *data, size_t bytes);
