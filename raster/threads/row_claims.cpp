// Rows of a split call shared out: a band per thread, taken block by block.
#include "raster/threads/row_claims.h"

namespace orrelin {

void row_claims_init(RowClaims *c, int bands, int height, int first, int end, int block) {
    c->bands = bands;
    c->block = block;
    for (int s = 0; s < bands; s++) {
        // Neighbouring bands share each cut, so no row is lost or doubled: height 10 in 4 bands
        // gives 0-2, 2-5, 5-7 and 7-10. Clipping to first and end may leave from at or past to,
        // which row_claims_take reads as an empty band.
        int64_t from = int64_t{height} * s / bands, to = int64_t{height} * (s + 1) / bands;
        from = from > first ? from : first;
        to = to < end ? to : end;
        c->band[s].next.store(from, std::memory_order_relaxed);
        c->band[s].end = to;
    }
}

bool row_claims_take(RowClaims *c, int slot, int rows[2]) {
    for (int i = 0; i < c->bands; i++) {
        RowClaims::Band *b = &c->band[(slot + i) % c->bands];
        if (b->next.load(std::memory_order_relaxed) >= b->end) continue;
        const int64_t first = b->next.fetch_add(c->block, std::memory_order_relaxed);
        // Another thread may have taken the last block since the load above, so the claimed row is
        // tested again.
        if (first >= b->end) continue;
        rows[0] = static_cast<int>(first);
        rows[1] = static_cast<int>(first + c->block < b->end ? first + c->block : b->end);
        return true;
    }
    return false;
}

} // namespace orrelin
