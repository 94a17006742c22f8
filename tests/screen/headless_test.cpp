// The headless screen keeps the window contract that the frame-loop tests rely on.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "screen/keys.h"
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
    screen_headless_queue_key(screen_headless_pumps(), KEY_SPACE, 1);
    screen_headless_queue_close(screen_headless_pumps());
    // A second open releases the first and pumps once: the key is forgotten, the close is not.
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
    EXPECT_EQ(screen_exit, 1);
    EXPECT_EQ(screen_width, 4);
    EXPECT_EQ(screen_height, 3);
    EXPECT_EQ(screen_pitch, 16);
    EXPECT_EQ(std::vector<uint32_t>(screen_pixels, screen_pixels + 12),
              std::vector<uint32_t>(12, 0));
}

TEST_F(HeadlessScreen, MessagesArriveByTheirPumpInOrderWithCodesMasked) {
    ASSERT_EQ(screen_open(2, 2, L"t"), 0);           // pump 0
    screen_headless_queue_key(2, 0x200 + KEY_UP, 1); // code above 511: the entry of Up
    screen_headless_queue_key(2, KEY_DOWN, 1);
    screen_headless_queue_key(2, KEY_DOWN, 0); // down and up in one pump: never seen
    screen_headless_queue_key(3, KEY_LEFT, 1);
    screen_pump(); // pump 1
    EXPECT_EQ(screen_keys[KEY_UP], 0);
    screen_present(); // pump 2
    EXPECT_EQ(screen_keys[KEY_UP], 1);
    EXPECT_EQ(screen_keys[KEY_DOWN], 0);
    EXPECT_EQ(screen_keys[KEY_LEFT], 0);
    screen_headless_queue_key(1, KEY_UP, 0); // for a pump already run: the next one delivers it
    screen_pump();                           // pump 3
    EXPECT_EQ(screen_keys[KEY_UP], 0);
    EXPECT_EQ(screen_keys[KEY_LEFT], 1);
    EXPECT_EQ(screen_headless_pumps(), 4);
    EXPECT_EQ(screen_headless_presents(), 1);
}

// The presses Windows sends as system keys leave the table alone, as on the Win32 window; a
// release always clears its key.
TEST_F(HeadlessScreen, SystemKeyPressesLeaveTheTableAndReleasesAlwaysClear) {
    struct Message {
        int vk, down;
    };
    const struct {
        const char *what;
        std::vector<Message> messages; // each for a pump of its own, in order
        int key;
        int expected;
    } cases[] = {
        {"Space", {{KEY_SPACE, 1}}, KEY_SPACE, 1},
        {"Alt itself", {{KEY_ALT, 1}}, KEY_ALT, 0},
        {"Space with Alt held", {{KEY_ALT, 1}, {KEY_SPACE, 1}}, KEY_SPACE, 0},
        {"Space with Alt held, Alt's code above 511",
         {{0x200 + KEY_ALT, 1}, {KEY_SPACE, 1}},
         KEY_SPACE,
         0},
        {"Space once Alt is let go", {{KEY_ALT, 1}, {KEY_ALT, 0}, {KEY_SPACE, 1}}, KEY_SPACE, 1},
        {"F10", {{KEY_F1 + 9, 1}}, KEY_F1 + 9, 0},
        {"F9 and F11 are ordinary keys", {{KEY_F1 + 8, 1}, {KEY_F1 + 10, 1}}, KEY_F1 + 10, 1},
        {"Shift and Control are ordinary keys",
         {{KEY_SHIFT, 1}, {KEY_CONTROL, 1}, {KEY_SPACE, 1}},
         KEY_SPACE,
         1},
        {"a release with Alt held", {{KEY_SPACE, 1}, {KEY_ALT, 1}, {KEY_SPACE, 0}}, KEY_SPACE, 0},
        {"Escape held through Alt", {{KEY_ESCAPE, 1}, {KEY_ALT, 1}, {KEY_ALT, 0}}, KEY_ESCAPE, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        screen_headless_reset();
        ASSERT_EQ(screen_open(2, 2, L"t"), 0); // pump 0
        int pump = 1;
        for (const Message &m : c.messages) screen_headless_queue_key(pump++, m.vk, m.down);
        while (screen_headless_pumps() < pump) screen_pump();
        EXPECT_EQ(screen_keys[c.key], c.expected);
        EXPECT_EQ(screen_keys[KEY_ALT], 0);
    }
    // The keyboard still holds Alt after an open; only a reset forgets it.
    screen_headless_reset();
    ASSERT_EQ(screen_open(2, 2, L"t"), 0);
    screen_headless_queue_key(1, KEY_ALT, 1);
    screen_pump();
    ASSERT_EQ(screen_open(2, 2, L"t"), 0);
    screen_headless_queue_key(screen_headless_pumps(), KEY_SPACE, 1);
    screen_pump();
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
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

// The sizes every backend refuses: -3 before anything else, even a planned failure, with no pump
// run, the close flag and the published sizes and pixels as they were, and queued messages kept.
TEST_F(HeadlessScreen, RefusedSizesOpenNothing) {
    const struct {
        int width, height;
    } cases[] = {{0, 3},     {4, 0},     {-4, 3},        {INT_MIN, INT_MIN},
                 {32768, 1}, {1, 32768}, {32767, 16385}, {INT_MAX, INT_MAX}};
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    uint32_t *pixels = screen_pixels;
    screen_exit = 1;
    screen_headless_queue_close(screen_headless_pumps());
    for (int planned : {0, -1}) {
        screen_headless_fail_open(planned);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.width << " x " << c.height << ", planned " << planned);
            EXPECT_EQ(screen_open(c.width, c.height, L"t"), -3);
            EXPECT_EQ(screen_headless_pumps(), 1);
            EXPECT_EQ(screen_exit, 1);
            EXPECT_EQ(screen_width, 4);
            EXPECT_EQ(screen_height, 3);
            EXPECT_EQ(screen_pitch, 16);
            EXPECT_EQ(screen_pixels, pixels);
        }
    }
    // The widest and the tallest window that fits open; the close request still waited for a pump.
    screen_headless_fail_open(0);
    ASSERT_EQ(screen_open(32767, 1, L"t"), 0);
    EXPECT_EQ(screen_pitch, 32767 * 4);
    EXPECT_EQ(screen_exit, 1);
    ASSERT_EQ(screen_open(1, 32767, L"t"), 0);
    EXPECT_EQ(screen_height, 32767);
}

} // namespace
