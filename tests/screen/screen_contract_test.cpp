// The rules every window backend keeps (screen/screen.h), written once and run on each: headless,
// X11 under its own Xvfb, Win32 under Wine and the web screen in a browser, each through the hooks
// of tests/screen/screen_contract.h. After a close, calls find nothing to act on; every open
// replaces the window before it; a window that loses the focus lets every key go.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "screen/keys.h"
#include "screen/screen.h"
#include "tests/screen/screen_contract.h"

// The suite's name, one per backend, so that the backends' tests keep apart in one ctest run.
#ifndef ORRELIN_SCREEN_CONTRACT
#error "define ORRELIN_SCREEN_CONTRACT as the contract suite's name for this backend"
#endif

namespace {

class ORRELIN_SCREEN_CONTRACT : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(screen_contract_prepare()); }
    void TearDown() override {
        screen_resizable = 0;
        screen_close();
        screen_contract_finish();
    }
};

constexpr int width = 64;
constexpr int height = 48;

int keys_down() {
    return std::accumulate(std::begin(screen_keys), std::end(screen_keys), 0);
}

bool pixels_black() {
    return std::all_of(screen_pixels, screen_pixels + screen_width * screen_height,
                       [](uint32_t p) { return p == 0; });
}

// The closed screen: no pixel memory, every key up, no window, the close flag as it was.
void expect_closed(int exit_flag) {
    EXPECT_EQ(screen_pixels, nullptr);
    EXPECT_EQ(screen_width, 0);
    EXPECT_EQ(screen_height, 0);
    EXPECT_EQ(screen_pitch, 0);
    EXPECT_EQ(keys_down(), 0);
    EXPECT_EQ(screen_exit, exit_flag);
    EXPECT_EQ(screen_contract_windows(), 0);
    EXPECT_EQ(screen_mouse_x, 0);
    EXPECT_EQ(screen_mouse_y, 0);
    EXPECT_EQ(screen_mouse_down, 0);
    EXPECT_EQ(screen_drag_x, 0);
    EXPECT_EQ(screen_drag_y, 0);
    EXPECT_EQ(screen_wheel, 0);
}

TEST_F(ORRELIN_SCREEN_CONTRACT, AfterACloseEveryCallFindsNothingToActOn) {
    const struct {
        const char *what;
        bool refused_open; // else screen_close
    } closes[] = {{"screen_close", false}, {"an open of a size no backend opens", true}};
    for (const auto &c : closes) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(screen_open(width, height, L"contract"), 0);
        std::fill(screen_pixels, screen_pixels + width * height, 0x00FF8000u);
        screen_present();
        screen_contract_key(KEY_LEFT, true);
        ASSERT_TRUE(screen_contract_pump_until([] { return screen_keys[KEY_LEFT] == 1; }));
        screen_exit = 1; // a close request seen before the close stays seen

        if (c.refused_open) {
            EXPECT_EQ(screen_open(0, height, L"refused"), -3);
        } else {
            EXPECT_EQ(screen_close(), 0);
        }
        expect_closed(1);
        // Under the sanitizers: nothing reads or writes memory the close released.
        for (int round = 0; round < 2; ++round) {
            screen_present();
            screen_pump();
            EXPECT_EQ(screen_close(), 0);
            expect_closed(1);
        }
        screen_contract_key(KEY_LEFT, false);
        screen_pump();
        expect_closed(1);
    }
}

TEST_F(ORRELIN_SCREEN_CONTRACT, EveryOpenReplacesTheWindowBeforeIt) {
    const struct {
        int width, height;
        bool close_first;
    } opens[] = {{width, height, false}, {32, 16, false}, {width, height, false}, {32, 16, true}};
    for (const auto &o : opens) {
        SCOPED_TRACE(testing::Message()
                     << o.width << " x " << o.height << (o.close_first ? ", after a close" : ""));
        if (o.close_first) {
            EXPECT_EQ(screen_close(), 0);
        }
        ASSERT_EQ(screen_open(o.width, o.height, L"again"), 0);
        EXPECT_EQ(screen_contract_windows(), 1);
        EXPECT_EQ(screen_width, o.width);
        EXPECT_EQ(screen_height, o.height);
        EXPECT_EQ(screen_pitch, o.width * 4);
        EXPECT_TRUE(pixels_black());
        EXPECT_EQ(keys_down(), 0);
        EXPECT_EQ(screen_exit, 0);

        // The new window is the one that hears the keyboard and shows frames.
        screen_contract_key(KEY_SPACE, true);
        EXPECT_TRUE(screen_contract_pump_until([] { return screen_keys[KEY_SPACE] == 1; }));
        screen_contract_key(KEY_SPACE, false);
        EXPECT_TRUE(screen_contract_pump_until([] { return screen_keys[KEY_SPACE] == 0; }));
        std::fill(screen_pixels, screen_pixels + o.width * o.height, 0x00123456u);
        screen_present();
        // What the next open must put back: a key down and a close request.
        screen_keys[KEY_A] = 1;
        screen_exit = 1;
    }
    EXPECT_EQ(screen_close(), 0);
    EXPECT_EQ(screen_contract_windows(), 0);
}

TEST_F(ORRELIN_SCREEN_CONTRACT, LosingTheFocusLetsEveryKeyGo) {
    ASSERT_EQ(screen_open(width, height, L"focus"), 0);
    screen_contract_key(KEY_LEFT, true);
    screen_contract_key(KEY_SPACE, true);
    ASSERT_TRUE(screen_contract_pump_until(
        [] { return screen_keys[KEY_LEFT] == 1 && screen_keys[KEY_SPACE] == 1; }));

    screen_contract_take_focus();
    EXPECT_TRUE(screen_contract_pump_until([] { return keys_down() == 0; }));
    // Only the keys: the window, its pixel memory and the close flag stay.
    EXPECT_EQ(screen_contract_windows(), 1);
    EXPECT_NE(screen_pixels, nullptr);
    EXPECT_EQ(screen_width, width);
    EXPECT_EQ(screen_exit, 0);
    screen_present();
    screen_contract_key(KEY_LEFT, false);
    screen_contract_key(KEY_SPACE, false);
}

// The pointer's place, the left button, the moves made while it is held added up as the drag, and
// the wheel's steps added up; moves with the button up are no drag.
TEST_F(ORRELIN_SCREEN_CONTRACT, ThePointerItsDragAndTheWheel) {
    ASSERT_EQ(screen_open(width, height, L"pointer"), 0);
    screen_contract_pointer(10, 12);
    ASSERT_TRUE(
        screen_contract_pump_until([] { return screen_mouse_x == 10 && screen_mouse_y == 12; }));
    EXPECT_EQ(screen_mouse_down, 0);

    screen_contract_button(true);
    ASSERT_TRUE(screen_contract_pump_until([] { return screen_mouse_down == 1; }));
    EXPECT_EQ(screen_drag_x, 0);
    EXPECT_EQ(screen_drag_y, 0);
    screen_contract_pointer(30, 20);
    screen_contract_pointer(25, 40);
    ASSERT_TRUE(
        screen_contract_pump_until([] { return screen_mouse_x == 25 && screen_mouse_y == 40; }));
    EXPECT_EQ(screen_drag_x, 15);
    EXPECT_EQ(screen_drag_y, 28);

    screen_contract_button(false);
    ASSERT_TRUE(screen_contract_pump_until([] { return screen_mouse_down == 0; }));
    screen_contract_pointer(5, 6);
    ASSERT_TRUE(
        screen_contract_pump_until([] { return screen_mouse_x == 5 && screen_mouse_y == 6; }));
    EXPECT_EQ(screen_drag_x, 15);
    EXPECT_EQ(screen_drag_y, 28);

    // The program takes what it has used; the screen only adds.
    screen_drag_x = screen_drag_y = 0;
    screen_contract_wheel(2);
    screen_contract_wheel(-3);
    EXPECT_TRUE(screen_contract_pump_until([] { return screen_wheel == -1; }));
    EXPECT_EQ(screen_drag_x, 0);
    EXPECT_EQ(screen_drag_y, 0);
    screen_present();
}

// A window opened resizable takes each size its user gives it: new pixel memory, black, that the
// program draws into and presents; one opened without keeps its size whatever is asked of it.
TEST_F(ORRELIN_SCREEN_CONTRACT, OnlyAResizableWindowTakesANewSize) {
    screen_resizable = 1;
    ASSERT_EQ(screen_open(width, height, L"resizable"), 0);
    screen_resizable = 0;
    const struct { int width, height; } sizes[] = {{80, 60}, {120, 90}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        screen_contract_resize(size.width, size.height);
        ASSERT_TRUE(screen_contract_pump_until(
            [&] { return screen_width == size.width && screen_height == size.height; }));
        EXPECT_EQ(screen_pitch, size.width * 4);
        ASSERT_NE(screen_pixels, nullptr);
        EXPECT_TRUE(pixels_black());
        std::fill(screen_pixels, screen_pixels + size.width * size.height, 0x00123456u);
        screen_present();
    }

    ASSERT_EQ(screen_open(width, height, L"fixed"), 0);
    screen_contract_resize(80, 60);
    // The wheel's step comes after the resize request, so once it is seen the request has been.
    screen_contract_pointer(5, 6);
    screen_contract_wheel(1);
    ASSERT_TRUE(screen_contract_pump_until([] { return screen_wheel == 1; }));
    EXPECT_EQ(screen_width, width);
    EXPECT_EQ(screen_height, height);
    EXPECT_EQ(screen_pitch, width * 4);
    std::fill(screen_pixels, screen_pixels + width * height, 0x00123456u);
    screen_present();
}

} // namespace
