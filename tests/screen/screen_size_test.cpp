// The sizes every backend opens, at the edges of each limit.

#include <gtest/gtest.h>

#include <climits>

#include "screen/screen_size.h"

namespace {

TEST(ScreenSize, EachSideFrom1To32767WithPixelMemoryAnIntCounts) {
    const struct {
        int width, height;
        bool fits;
    } cases[] = {
        {1, 1, true},
        {960, 720, true},
        {0, 720, false},
        {960, 0, false},
        {-1, 720, false},
        {960, -1, false},
        {INT_MIN, INT_MIN, false}, // the product of two negatives is positive
        {-32768, -32768, false},
        {32767, 1, true},
        {1, 32767, true},
        {32768, 1, false},
        {1, 32768, false},
        {65536, 65536, false}, // 2^34 bytes: would wrap to 0 in 32 bits
        {INT_MAX, INT_MAX, false},
        // 4 x 32767 x 16384 = 2147418112 bytes fits an int; one row more (2147549180) does not.
        {32767, 16384, true},
        {16384, 32767, true},
        {32767, 16385, false},
        {16385, 32767, false},
        {32767, 32767, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(screen_size_fits(c.width, c.height), c.fits);
    }
}

} // namespace
