#pragma once

// Mipmap chains: each level half the one above on each side, by a stated integer box filter, so
// a chain is the same on every machine whoever makes it (the device, or a program beforehand).

#include <cstddef>
#include <cstdint>

namespace orrelin {

// The levels of a w x h texture's full chain, the base included: level i is
// max(1, w >> i) x max(1, h >> i), and the last is 1 x 1. 0 for a side below 1.
int mipmap_level_count(int w, int h);

// Texels of levels 1 .. of a w x h texture's full chain together (the base not counted): at most
// a third of w * h, plus a side's worth where the texture is long and thin. 0 for a side below 1.
size_t mipmap_chain_texels(int w, int h);

// The level below a w x h level whose row y starts at bits + y * pitch bytes, written packed to
// out (max(1, w / 2) x max(1, h / 2) texels): texel (x, y) is the box of texels 2x and 2x + 1
// across, 2y and 2y + 1 down, each of the four bytes apart (a + b + c + d + 2) >> 2. A side of 1
// takes its one texel twice; an odd side's last column or row is not read.
void mipmap_reduce(const void *bits, int pitch, int w, int h, uint32_t *out);

// mipmap_reduce of a level read through a table of row pointers, rows[y][x].
void mipmap_reduce_rows(const uint32_t *const *rows, int w, int h, uint32_t *out);

} // namespace orrelin
