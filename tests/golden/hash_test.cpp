// The golden hashes are only a proof if they see a difference: one bit of one depth value, and
// one word written past the last row, each change a target's hash.
#include <gtest/gtest.h>

#include "tests/golden/case_run.h"
#include "tests/support/float_bits.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::bits_of;
using test_support::float_from_bits;
using test_support::GuardedFrame;

uint64_t target_hash(const GuardedFrame *t) {
    CaseSink sink;
    case_sink_target(&sink, t);
    return sink.hash.value;
}

TEST(GoldenHash, SeesOneDepthBitAndOneWritePastTheEnd) {
    GuardedFrame t(8, 4, case_frame_options(FILL_REFERENCE));
    device_clear(&t.device, 1);
    const uint64_t before = target_hash(&t);

    float *depth = &t.device.depth_rows[3][7];
    const float kept = *depth;
    *depth = float_from_bits(bits_of(kept) ^ 1u);
    EXPECT_NE(target_hash(&t), before) << "one depth bit";
    *depth = kept;
    ASSERT_EQ(target_hash(&t), before);

    t.pixels()[8 * 4] ^= 1u; // the first word after the last row
    EXPECT_NE(target_hash(&t), before) << "one write past the end";
}

} // namespace
