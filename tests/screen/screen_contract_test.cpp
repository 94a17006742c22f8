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

} // namespace
