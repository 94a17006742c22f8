// The headless screen keeps the window contract that the frame-loop tests rely on.

#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "screen/screen_headless.h"

namespace {

class HeadlessScreen : public ::testing::Test {
  protected:
    void SetUp() override { screen_headless_reset(); }
    void TearDown() override {
        screen_close();
        screen_headless_reset();
    }
};

TEST_F(HeadlessScreen, OpenForgetsKeysButKeepsACloseRequestAndZeroesThePixels) {
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    screen_pixels[5] = 0xFFFFFF;
    screen_headless_queue_key(screen_headless_pumps(), 32, 1);
    screen_headless_queue_close(screen_headless_pumps());
    // A second open releases the first and pumps once: the key is forgotten, the close is not.
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    EXPECT_EQ(screen_keys[32], 0);
    EXPECT_EQ(screen_exit, 1);
    EXPECT_EQ(screen_width, 4);
    EXPECT_EQ(screen_height, 3);
    EXPECT_EQ(screen_pitch, 16);
    EXPECT_EQ(std::vector<uint32_t>(screen_pixels, screen_pixels + 12),
              std::vector<uint32_t>(12, 0));
}

TEST_F(HeadlessScreen, MessagesArriveByTheirPumpInOrderWithCodesMasked) {
    ASSERT_EQ(screen_open(2, 2, L"t"), 0);       // pump 0
    screen_headless_queue_key(2, 0x200 + 38, 1); // code above 511: entry 38
    screen_headless_queue_key(2, 40, 1);
    screen_headless_queue_key(2, 40, 0); // down and up in one pump: never seen
    screen_headless_queue_key(3, 37, 1);
    screen_pump(); // pump 1
    EXPECT_EQ(screen_keys[38], 0);
    screen_present(); // pump 2
    EXPECT_EQ(screen_keys[38], 1);
    EXPECT_EQ(screen_keys[40], 0);
    EXPECT_EQ(screen_keys[37], 0);
    screen_headless_queue_key(1, 38, 0); // for a pump already run: the next one delivers it
    screen_pump();                       // pump 3
    EXPECT_EQ(screen_keys[38], 0);
    EXPECT_EQ(screen_keys[37], 1);
    EXPECT_EQ(screen_headless_pumps(), 4);
    EXPECT_EQ(screen_headless_presents(), 1);
}

TEST_F(HeadlessScreen, FailedOpenLeavesTheEarlierPixelMemoryDescription) {
    ASSERT_EQ(screen_open(2, 2, L"t"), 0);
    screen_exit = 1;
    for (int result : {-1, -2, -3}) {
        SCOPED_TRACE(result);
        screen_headless_fail_open(result);
        EXPECT_EQ(screen_open(8, 8, L"t"), result);
        EXPECT_EQ(screen_width, 2);
        EXPECT_EQ(screen_height, 2);
        EXPECT_EQ(screen_headless_pumps(), 1);
    }
    // Only a window that was created resets the close flag: -3 did.
    EXPECT_EQ(screen_exit, 0);
    EXPECT_EQ(screen_close(), 0);
    EXPECT_EQ(screen_close(), 0);
}

} // namespace
