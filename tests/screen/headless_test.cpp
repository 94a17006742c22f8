// The headless screen keeps the window contract that the frame-loop tests rely on.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/screen_headless.h"
#include "tests/screen/screen_contract.h"

// The contract tests' hooks: messages queued for the next pump.
bool screen_contract_prepare() {
    screen_headless_reset();
    return true;
}

void screen_contract_finish() {
    screen_headless_reset();
}

void screen_contract_key(int vk, bool down) {
    screen_headless_queue_key(screen_headless_pumps(), vk, down ? 1 : 0);
}

void screen_contract_pointer(int x, int y) {
    screen_headless_queue_pointer(screen_headless_pumps(), x, y);
}

void screen_contract_button(bool down) {
    screen_headless_queue_button(screen_headless_pumps(), down ? 1 : 0);
}

void screen_contract_wheel(int steps) {
    screen_headless_queue_wheel(screen_headless_pumps(), steps);
}

void screen_contract_resize(int width, int height) {
    screen_headless_queue_resize(screen_headless_pumps(), width, height);
}

void screen_contract_take_focus() {
    screen_headless_queue_focus_loss(screen_headless_pumps());
}

bool screen_contract_pump_until(const std::function<bool()> &done) {
    screen_pump();
    return done();
}

int screen_contract_windows() {
    return screen_headless_windows();
}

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

// A failed open leaves no pixel memory; -3 leaves the window it made, which takes messages and
// presents (with nothing to show) until the next close.
TEST_F(HeadlessScreen, FailedOpensDescribeNoPixelsAndMinusThreeKeepsItsWindow) {
    int shown = 0;
    for (int result : {-1, -2, -3}) {
        SCOPED_TRACE(result);
        const bool window = result == -3;
        screen_headless_reset();
        screen_headless_on_present([](int, const uint32_t *, void *n) { ++*static_cast<int *>(n); },
                                   &shown);
        ASSERT_EQ(screen_open(2, 2, L"t"), 0);
        screen_exit = 1;
        screen_headless_fail_open(result);
        EXPECT_EQ(screen_open(8, 8, L"t"), result);
        EXPECT_EQ(screen_pixels, nullptr);
        EXPECT_EQ(screen_width, 0);
        EXPECT_EQ(screen_height, 0);
        EXPECT_EQ(screen_pitch, 0);
        EXPECT_EQ(screen_headless_pumps(), 1);
        EXPECT_EQ(screen_headless_windows(), window ? 1 : 0);
        // Only a window that was created resets the close flag.
        EXPECT_EQ(screen_exit, window ? 0 : 1);

        screen_headless_queue_key(screen_headless_pumps(), KEY_SPACE, 1);
        screen_present();
        EXPECT_EQ(screen_keys[KEY_SPACE], window ? 1 : 0);
        EXPECT_EQ(screen_headless_presents(), window ? 1 : 0);
        EXPECT_EQ(screen_close(), 0);
        EXPECT_EQ(screen_headless_windows(), 0);
        EXPECT_EQ(screen_keys[KEY_SPACE], 0);
        EXPECT_EQ(screen_close(), 0);
    }
    EXPECT_EQ(shown, 0) << "a present without pixel memory called the callback";
}

// After a close nothing touches the memory it freed (the callback would read it, under ASan a
// use after free), and pumps and presents take no number: messages wait for the next window.
TEST_F(HeadlessScreen, AfterACloseNoPresentOrPumpRuns) {
    struct Seen {
        int calls = 0;
        uint32_t sum = 0;
    } seen;
    screen_headless_on_present(
        [](int, const uint32_t *pixels, void *user) {
            auto *s = static_cast<Seen *>(user);
            ++s->calls;
            for (int i = 0; i < 12; ++i) s->sum += pixels[i];
        },
        &seen);
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    screen_present();
    EXPECT_EQ(screen_close(), 0);
    screen_headless_queue_key(screen_headless_pumps(), KEY_SPACE, 1);
    screen_headless_queue_close(screen_headless_pumps());
    for (int round = 0; round < 2; ++round) {
        screen_present();
        screen_pump();
    }
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(screen_headless_presents(), 1);
    EXPECT_EQ(screen_headless_pumps(), 2);
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
    EXPECT_EQ(screen_exit, 0);
    // The next open's pump takes them: the close request stays, the key is forgotten.
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    EXPECT_EQ(screen_exit, 1);
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
}

// A focus loss lets go of the keys held before it, in the order the messages come; the keyboard
// itself still holds Alt, so Space after it is still a system key.
TEST_F(HeadlessScreen, FocusLossReleasesTheKeysHeldBeforeIt) {
    ASSERT_EQ(screen_open(2, 2, L"t"), 0); // pump 0
    screen_headless_queue_key(1, KEY_LEFT, 1);
    screen_headless_queue_focus_loss(1);
    screen_headless_queue_key(1, KEY_UP, 1);
    screen_pump();
    EXPECT_EQ(screen_keys[KEY_LEFT], 0);
    EXPECT_EQ(screen_keys[KEY_UP], 1);
    screen_headless_queue_key(2, KEY_ALT, 1);
    screen_headless_queue_focus_loss(2);
    screen_headless_queue_key(2, KEY_SPACE, 1);
    screen_pump();
    EXPECT_EQ(screen_keys[KEY_UP], 0);
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
    EXPECT_EQ(screen_exit, 0);
}

// The sizes every backend refuses: -3 before anything else, even a planned failure, with no pump
// run, the screen closed, the close flag as it was, and queued messages kept.
TEST_F(HeadlessScreen, RefusedSizesOpenNothing) {
    const struct {
        int width, height;
    } cases[] = {{0, 3},     {4, 0},     {-4, 3},        {INT_MIN, INT_MIN},
                 {32768, 1}, {1, 32768}, {32767, 16385}, {INT_MAX, INT_MAX}};
    ASSERT_EQ(screen_open(4, 3, L"t"), 0);
    screen_exit = 1;
    screen_headless_queue_close(screen_headless_pumps());
    for (int planned : {0, -1}) {
        screen_headless_fail_open(planned);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.width << " x " << c.height << ", planned " << planned);
            EXPECT_EQ(screen_open(c.width, c.height, L"t"), -3);
            EXPECT_EQ(screen_headless_pumps(), 1);
            EXPECT_EQ(screen_headless_windows(), 0);
            EXPECT_EQ(screen_exit, 1);
            EXPECT_EQ(screen_width, 0);
            EXPECT_EQ(screen_height, 0);
            EXPECT_EQ(screen_pitch, 0);
            EXPECT_EQ(screen_pixels, nullptr);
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
