#pragma once

// The rows of one split call, shared out among the device's threads.

#include <atomic>
#include <cstdint>

#include "raster/device.h"

namespace orrelin {

// Rows of one split draw call, shared out among the device's threads. The device's rows are
// cut into one band per thread, the same bands for every call, so a thread mostly draws the rows
// it cleared, which are still in its own caches; a thread takes blocks of rows from its own band
// first, then from the others', so the work is done whoever shows up.
struct RowClaims {
    int bands;
    int block;
    struct alignas(64) Band {
        std::atomic<int64_t> next; // its first row not yet taken
        int64_t end;
    } band[DEVICE_MAX_THREADS];
};

// Shares rows first .. end - 1 of a device of height rows among bands threads (1 to
// DEVICE_MAX_THREADS), block rows at a time.
void row_claims_init(RowClaims *claims, int bands, int height, int first, int end, int block);

// The next rows for the thread of band slot: rows[0] .. rows[1] - 1; false once none are left.
bool row_claims_take(RowClaims *claims, int slot, int rows[2]);

} // namespace orrelin
