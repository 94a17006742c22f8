#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raster/device.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using test_support::GuardedFrame;

using Pixels = std::vector<std::pair<int, int>>;

// Pixels set by one segment on a fresh 16 x 16 device, in row order.
Pixels line_pixels(int x1, int y1, int x2, int y2) {
    GuardedFrame c(16, 16);
    device_line(&c.device, x1, y1, x2, y2, 0x010203);
    EXPECT_TRUE(c.guards_intact());
    for (auto [x, y] : c.written()) EXPECT_EQ(c.at(x, y), 0x010203u);
    return c.written();
}

Pixels row_order(Pixels p) {
    std::sort(p.begin(), p.end(), [](auto a, auto b) {
        return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    return p;
}

TEST(DeviceLine, WorkedExamplesAndTheirReverses) {
    struct Case {
        int x1, y1, x2, y2;
        // Listed in plotting order, without the repeated final point. Only the set of pixels
        // shows in the frame, so that is what is compared.
        Pixels pixels;
    };
    const Case cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 3}, {1, 4}, {2, 4}, {2, 5}}},
        {0, 3, 4, 0, {{0, 3}, {1, 3}, {1, 2}, {2, 2}, {2, 1}, {3, 1}, {3, 0}, {4, 0}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 1}}},
        // An exact diagonal also gets the pixel one step past its end in the last column.
        {0, 0, 3, 3, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 4}}},
        {2, 3, 2, 0, {{2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {0, 1, 3, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {4, 4, 4, 4, {{4, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")");
        const Pixels expected = row_order(c.pixels);
        ASSERT_EQ(expected.size(), c.pixels.size()); // no pixel is listed twice
        EXPECT_EQ(line_pixels(c.x1, c.y1, c.x2, c.y2), expected);
        EXPECT_EQ(line_pixels(c.x2, c.y2, c.x1, c.y1), expected);
    }
}

TEST(DeviceLine, ConsecutivePixelsShareARowOrColumn) {
    // Walked from the left point, a shallow segment's pixels are 4-connected.
    const Pixels p = line_pixels(1, 14, 14, 3);
    Pixels by_x = p;
    std::sort(by_x.begin(), by_x.end(), [](auto a, auto b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    for (size_t i = 1; i < by_x.size(); i++)
        EXPECT_EQ(std::abs(by_x[i].first - by_x[i - 1].first) +
                      std::abs(by_x[i].second - by_x[i - 1].second),
                  1);
}

TEST(DeviceLine, PixelsOffTheDeviceAreDroppedOneByOne) {
    GuardedFrame c(960, 720);
    device_line(&c.device, -5, 10, 5, 10, 1);
    Pixels expected;
    for (int x = 0; x <= 5; x++) expected.push_back({x, 10});
    EXPECT_EQ(c.written(), expected);

    GuardedFrame off(16, 16);
    device_line(&off.device, -10, -10, -1, -5, 1);
    device_line(&off.device, 16, 0, 30, 15, 1);
    device_line(&off.device, 3, -1, 3, -20, 1);
    EXPECT_TRUE(off.written().empty());
    EXPECT_TRUE(off.guards_intact());
}

TEST(DeviceLine, ExtremeEndPointsFinish) {
    // Short walks at the ends of the int range: no overflow, nothing on the device.
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {INT_MAX - 3, 0, INT_MAX, 3}, // diagonal: steps one past INT_MAX
        {INT_MAX, 3, INT_MAX - 3, 0},
        {0, INT_MAX - 3, 3, INT_MAX},
        {INT_MAX - 5, INT_MAX - 2, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 3},
        {INT_MIN + 3, INT_MIN + 1, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX - 3, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX - 3},
        {INT_MIN, 2, INT_MIN + 3, 2},
        {INT_MIN + 3, 2, INT_MIN, 2},
        {INT_MAX, INT_MIN, INT_MAX, INT_MIN},
    };
    for (const Case &k : cases) {
        GuardedFrame c(8, 8);
        device_line(&c.device, k.x1, k.y1, k.x2, k.y2, 1);
        EXPECT_TRUE(c.written().empty());
        EXPECT_TRUE(c.guards_intact());
    }
}

} // namespace
