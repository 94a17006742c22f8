// The shared test pieces themselves: a guard check that missed an overrun, or a random sequence
// that drifted, would quietly weaken every test built on them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/seeded_random.h"
#include "tests/support/float_bits.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::GuardedFrame;
using test_support::Prefill;

// Recorded frame hashes depend on this exact sequence and on uniform's formula.
TEST(Rng, SplitMix64Sequence) {
    // Three consecutive draws from one seed pin the order as well as the values: a generator that
    // skipped or repeated a step would fail at the second or third check.
    Rng r(0);
    EXPECT_EQ(r.next(), 0xe220a8397b1dcdafull);
    EXPECT_EQ(r.next(), 0x6e789e6aa1b965f4ull);
    EXPECT_EQ(r.next(), 0x06c45d188009454full);
    // A new generator with the same seed makes uniform consume the first word again. Its top 24
    // bits are about 0.8833 of 2^24, so the range -1..3 gives about 2.533; comparing bits also
    // catches a change in rounding.
    Rng u(0);
    // (0xe220a8397b1dcdaf >> 40) / 2^24 scaled into -1..3.
    const float t = static_cast<float>(0xe220a8u) * (1.0f / 16777216.0f);
    EXPECT_EQ(test_support::bits_of(u.uniform(-1.0f, 3.0f)),
              test_support::bits_of(-1.0f + 4.0f * t));
    // Seeded afresh for the same reason: below(1000) is the remainder of the first word, 535.
    Rng b(0);
    EXPECT_EQ(b.below(1000), static_cast<int>(0xe220a8397b1dcdafull % 1000));
}

TEST(FloatBits, RoundTripsEveryKindOfFloat) {
    // Both zeros, the smallest subnormal, 1.0, both infinities and two NaNs with payloads. The
    // last NaN has its quiet bit clear, so a conversion that quieted it would change the word.
    const uint32_t patterns[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x3F800000u,
                                 0x7F800000u, 0xFF800000u, 0x7FC00001u, 0xFFBFFFFFu};
    for (uint32_t p : patterns)
        EXPECT_EQ(test_support::bits_of(test_support::float_from_bits(p)), p) << std::hex << p;
    EXPECT_EQ(test_support::bits_of(-0.0f), 0x80000000u);
    EXPECT_EQ(test_support::bits_of(1.0f), 0x3F800000u);
}

TEST(GuardedFrame, SeesWritesOnBothSidesOfThePixels) {
    // The 4 x 3 pixels are words 0 to 11, so with 64 guards on each side these offsets are the
    // outermost and innermost guard of both: -64, -1, 12 and 75. A check that is off by one at
    // either end misses one of them.
    for (int offset : {-GuardedFrame::guard_words, -1, 12, 12 + GuardedFrame::guard_words - 1}) {
        // Made anew for each offset, so damage from an earlier one cannot make the check pass.
        GuardedFrame f(4, 3);
        EXPECT_TRUE(f.guards_intact());
        f.pixels()[offset] = 0;
        EXPECT_FALSE(f.guards_intact()) << "offset " << offset;
    }
}

TEST(GuardedFrame, ListsWrittenPixelsAndDrawsOnItsDevice) {
    GuardedFrame f(5, 4);
    EXPECT_TRUE(f.written().empty());
    EXPECT_EQ(f.depth(4, 3), 0.0f);
    device_plot(&f.device, 1, 2, 0x123456);
    // Same low 24 bits as the blank value but a zero top byte, so the pixel still counts as
    // written although its colour bits match.
    device_plot(&f.device, 4, 0, GuardedFrame::blank & 0xFFFFFF);
    using Pixels = std::vector<std::pair<int, int>>;
    // Row order, not drawing order: (4, 0) was plotted second but lies in an earlier row.
    EXPECT_EQ(f.written(), (Pixels{{4, 0}, {1, 2}}));
    EXPECT_EQ(f.at(1, 2), 0x123456u);
    // The reset value becomes the new baseline. It is the colour just plotted at (1, 2), so
    // comparing with the old blank would report every pixel here.
    f.reset(0x123456);
    EXPECT_EQ(f.written(), (Pixels{}));
    EXPECT_TRUE(f.guards_intact());
}

TEST(GuardedFrame, NumberedPrefillCountsFromTheFirstPixel) {
    GuardedFrame f(3, 2, {.prefill = Prefill::numbered});
    const auto words = f.memory();
    ASSERT_EQ(words.size(), 6u + 2 * GuardedFrame::guard_words);
    // Runs past the six pixels through all 64 guards after them, as the numbering goes on without
    // a break.
    for (size_t i = 0; i < 6 + GuardedFrame::guard_words; i++)
        EXPECT_EQ(words[GuardedFrame::guard_words + i], static_cast<uint32_t>(i * 2654435761u));
    // The guards before the pixels count from -64, wrapping modulo 2^32.
    EXPECT_EQ(words[0], static_cast<uint32_t>(-GuardedFrame::guard_words) * 2654435761u);
    EXPECT_TRUE(f.guards_intact());
    EXPECT_TRUE(f.written().empty());
    // Flipping a single bit is enough for the pixel to be listed.
    f.at(2, 1) ^= 1;
    EXPECT_EQ(f.written().size(), 1u);
    f.reset(0); // the guards keep their numbers
    EXPECT_TRUE(f.guards_intact());
}

// Padded rows: the padding words are guards like those around the memory, and rows and pixels
// are where the pitch puts them, top down or bottom up.
TEST(GuardedFrame, PaddedRowsGuardTheirPadding) {
    for (bool bottom_up : {false, true}) {
        GuardedFrame f(3, 4, {.row_padding = 2, .bottom_up = bottom_up});
        SCOPED_TRACE(bottom_up ? "bottom up" : "top down");
        // Three pixels and two padding words make a stride of 5 words, or 20 bytes; four such rows
        // make the 20 words below.
        EXPECT_EQ(f.pitch_bytes(), bottom_up ? -20 : 20);
        EXPECT_EQ(f.memory().size(), 20u + 2 * GuardedFrame::guard_words);
        // Bottom up, row 0 is stored last, after three rows of 5 words.
        EXPECT_EQ(f.row(0), f.pixels() + (bottom_up ? 15 : 0));
        for (int y = 0; y < 4; y++) EXPECT_EQ(f.device.frame_rows[y], f.row(y)) << "row " << y;
        EXPECT_TRUE(f.guards_intact());
        device_plot(&f.device, 2, 1, 0x123456);
        EXPECT_EQ(f.written(), (std::vector<std::pair<int, int>>{{2, 1}}));
        std::vector<uint32_t> expected(12, GuardedFrame::blank);
        // frame() leaves the padding out, so (2, 1) is at index 5, not at 7 as in the padded
        // memory.
        expected[1 * 3 + 2] = 0x123456;
        EXPECT_EQ(f.frame(), expected);
        f.row(1)[3] = 0; // the first padding word after row 1
        EXPECT_FALSE(f.guards_intact());
        // Restored so that the next failure can only come from the second padding write.
        f.row(1)[3] = GuardedFrame::guard_word;
        f.row(3)[4] = 0; // the last padding word after row 3
        EXPECT_FALSE(f.guards_intact());
    }
    GuardedFrame numbered(2, 2, {.prefill = Prefill::numbered, .row_padding = 1});
    // With a stride of 3, word 2 is the padding of the first row: padding takes part in the
    // numbering instead of restarting it.
    EXPECT_EQ(numbered.memory()[GuardedFrame::guard_words + 2], 2u * 2654435761u);
    numbered.reset(0);
    EXPECT_TRUE(numbered.guards_intact()); // the padding keeps its numbers
    EXPECT_TRUE(numbered.written().empty());
}

TEST(GuardedFrame, FillsByTheGivenPath) {
    for (int path : {FILL_REFERENCE, FILL_PORTABLE, FILL_AVX2}) {
        // Skipped before the frame is made, because the constructor aborts on a path that cannot
        // run.
        if (!fill_path_available(path)) continue;
        GuardedFrame f(2, 2, {.fill = path});
        EXPECT_EQ(f.device.fill, path);
    }
    GuardedFrame any(2, 2);
    EXPECT_EQ(any.device.fill, fill_path_default());
}

TEST(GuardedFrame, EmptySizes) {
    // A negative width is clamped to 0, which leaves a stride of 0 and only the two guard blocks,
    // side by side. A clear that wrote even one word would damage a guard.
    for (int w : {0, -3}) {
        GuardedFrame f(w, 2);
        EXPECT_EQ(f.pixel_count(), 0u);
        device_clear(&f.device, 1);
        EXPECT_TRUE(f.guards_intact());
        EXPECT_TRUE(f.written().empty());
    }
}

} // namespace
