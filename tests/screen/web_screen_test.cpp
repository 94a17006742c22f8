// The web screen in a browser: the contract tests' hooks, and what the page shows and hears after
// a close. tests/web/page_test.py loads this program's page (tests/web/screen_test.html) and reads
// its result. A user's events are dispatched to the page from here; its listeners queue them at
// once, for the next pump.

#include <gtest/gtest.h>

#include <emscripten.h>

#include <algorithm>

#include "screen/keys.h"
#include "screen/screen.h"
#include "tests/screen/screen_contract.h"

namespace {

void dispatch_key(const char *code, bool down) {
    EM_ASM(
        {
            window.dispatchEvent(
                new KeyboardEvent($1 ? 'keydown' : 'keyup', {code : UTF8ToString($0)}));
        },
        code, down ? 1 : 0);
}

// Frames the page has shown since it loaded.
int presents() {
    return EM_ASM_INT({ return Module.orrelinScreen.presents; });
}

bool listening() {
    return EM_ASM_INT({ return Module.orrelinScreen.listening ? 1 : 0; }) != 0;
}

// The canvas's top-left pixel as 0x00RRGGBB.
uint32_t canvas_corner() {
    return static_cast<uint32_t>(EM_ASM_INT({
        const d = Module.canvas.getContext('2d').getImageData(0, 0, 1, 1).data;
        return (d[0] << 16) | (d[1] << 8) | d[2];
    }));
}

void click_close_control() {
    EM_ASM({ Module.closeControl.click(); });
}

} // namespace

bool screen_contract_prepare() {
    return true;
}

void screen_contract_finish() {}

void screen_contract_key(int vk, bool down) {
    dispatch_key(vk == KEY_LEFT ? "ArrowLeft" : "Space", down);
}

// The mouse's events where the browser sends them: moves and the release to the window, the press
// and the wheel to the canvas, at canvas pixel (x, y) (one to one CSS pixel).
namespace {
int pointer_x = 0, pointer_y = 0;

void dispatch_mouse(const char *type, const char *target) {
    EM_ASM(
        {
            const box = Module.canvas.getBoundingClientRect();
            const target = UTF8ToString($1) == 'canvas' ? Module.canvas : window;
            target.dispatchEvent(new MouseEvent(
                UTF8ToString($0),
                {bubbles : true, clientX : box.left + $2, clientY : box.top + $3, button : 0}));
        },
        type, target, pointer_x, pointer_y);
}
} // namespace

void screen_contract_pointer(int x, int y) {
    pointer_x = x;
    pointer_y = y;
    dispatch_mouse("mousemove", "window");
}

void screen_contract_button(bool down) {
    dispatch_mouse(down ? "mousedown" : "mouseup", down ? "canvas" : "window");
}

void screen_contract_wheel(int steps) {
    // A mouse's notch: 100 pixels, negative away from the user.
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
        EM_ASM(
            {
                Module.canvas.dispatchEvent(
                    new WheelEvent('wheel', {deltaY : $0, deltaMode : 0, cancelable : true}));
            },
            steps > 0 ? -100 : 100);
    }
}

void screen_contract_resize(int width, int height) {
    // The canvas's box takes the size, as a page's layout gives it when the window is resized.
    EM_ASM(
        {
            const box = Module.canvas.parentElement;
            box.style.width = $0 + 'px';
            box.style.height = $1 + 'px';
            window.dispatchEvent(new Event('resize'));
        },
        width, height);
}

void screen_contract_take_focus() {
    EM_ASM({ window.dispatchEvent(new Event('blur')); });
}

bool screen_contract_pump_until(const std::function<bool()> &done) {
    screen_pump();
    return done();
}

int screen_contract_windows() {
    return listening() ? 1 : 0;
}

namespace {

// After a close the canvas keeps the last frame, and the page shows nothing more and hears
// neither keys nor its close control.
TEST(WebScreen, AfterACloseThePageShowsAndHearsNothing) {
    ASSERT_EQ(screen_open(4, 3, L"web screen"), 0);
    std::fill(screen_pixels, screen_pixels + 12, 0x00123456u);
    screen_present();
    EXPECT_EQ(canvas_corner(), 0x00123456u);
    click_close_control();
    screen_pump();
    EXPECT_EQ(screen_exit, 1);
    screen_exit = 0;
    const int shown = presents();

    EXPECT_EQ(screen_close(), 0);
    EXPECT_FALSE(listening());
    dispatch_key("Space", true);
    click_close_control();
    for (int round = 0; round < 2; ++round) {
        screen_present();
        screen_pump();
    }
    EXPECT_EQ(presents(), shown);
    EXPECT_EQ(canvas_corner(), 0x00123456u);
    EXPECT_EQ(screen_keys[KEY_SPACE], 0);
    EXPECT_EQ(screen_exit, 0);
    dispatch_key("Space", false);
}

} // namespace
