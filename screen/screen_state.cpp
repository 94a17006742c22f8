// The screen's published state, the same for every backend: one window per process.

#include "screen/screen_state.h"

#include <cstring>

#include "screen/screen.h"

int screen_width = 0;
int screen_height = 0;
int screen_pitch = 0;
int screen_exit = 0;
int screen_keys[512] = {};
uint32_t *screen_pixels = nullptr;
int screen_mouse_x = 0;
int screen_mouse_y = 0;
int screen_mouse_down = 0;
int screen_drag_x = 0;
int screen_drag_y = 0;
int screen_wheel = 0;
int screen_resizable = 0;

void screen_publish(uint32_t *pixels, int width, int height) {
    screen_pixels = pixels;
    screen_width = width;
    screen_height = height;
    // Rows are unpadded: a width of 640 gives 2560 bytes.
    screen_pitch = width * 4;
}

void screen_finish_open() {
    // This pump can take a resize that publishes new pixel memory, so the clear comes last and
    // uses the published size.
    screen_pump();
    screen_release_keys();
    screen_pointer_forget();
    std::memset(screen_pixels, 0,
                static_cast<size_t>(screen_width) * static_cast<size_t>(screen_height) * 4);
}

void screen_unpublish() {
    // Frees nothing: the memory stays the backend's.
    screen_publish(nullptr, 0, 0);
    screen_release_keys();
    screen_pointer_forget();
}

void screen_release_keys() {
    std::memset(screen_keys, 0, sizeof(screen_keys));
    screen_mouse_down = 0;
}

void screen_pointer_at(int x, int y, bool entered) {
    if (screen_mouse_down && !entered) {
        // Held at (10, 10), moves to (15, 12) and (12, 12) add up to a drag of (2, 2).
        screen_drag_x += x - screen_mouse_x;
        screen_drag_y += y - screen_mouse_y;
    }
    screen_mouse_x = x;
    screen_mouse_y = y;
}

void screen_pointer_button(bool down) {
    // Neither press nor release clears the drag sums; they outlast the button.
    screen_mouse_down = down ? 1 : 0;
}

void screen_pointer_wheel(int steps) {
    // Steps add up across messages: 2, then -1, leave 1.
    screen_wheel += steps;
}

void screen_pointer_forget() {
    screen_mouse_x = screen_mouse_y = 0;
    screen_mouse_down = 0;
    screen_drag_x = screen_drag_y = 0;
    screen_wheel = 0;
}
