// The screen in a web page: a canvas stands for the window, and the page's key, focus, close,
// mouse and resize events for its messages. The page's half is screen/web/screen_web.js, which the
// build puts into the program's script; it queues the events, and screen_pump takes them, so the
// screen's state changes only inside the screen's calls, as on every backend.

#include "screen/screen.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "screen/screen_size.h"
#include "screen/screen_state.h"
#include "screen/system_keys.h"
#include "screen/title_text.h"
#include "screen/web_keys.h"

// The calls into screen_web.js. An open answers 0, or -1 where there is no page (under node, say)
// and -2 where the canvas gives no 2D context.
EM_JS(int, web_screen_open_canvas, (int width, int height, const char *title, int resizable), {
    return Module.orrelinScreen.open(width, height, UTF8ToString(title), resizable);
});
EM_JS(void, web_screen_resize_canvas, (int width, int height), {
    Module.orrelinScreen.resize(width, height);
});
EM_JS(void, web_screen_release_canvas, (), { Module.orrelinScreen.close(); });
EM_JS(void, web_screen_show, (const uint32_t *rgba, int width, int height), {
    Module.orrelinScreen.show(rgba, width, height);
});
// Takes the oldest queued event: its kind (below), its key code as UTF-8 into code, and its two
// numbers into values: for a key whether Alt was held; the pointer's x and y; the button's state;
// the wheel's steps; the new width and height. Kind 0 when none is left.
EM_JS(int, web_screen_next_event, (char *code, int size, int *values), {
    return Module.orrelinScreen.next(code, size, values);
});

namespace {

enum : int {
    event_none = 0,
    event_key_down = 1,
    event_key_up = 2,
    event_close = 3,
    event_blur = 4,
    event_pointer = 5,
    event_button = 6,
    event_wheel = 7,
    event_resize = 8
};

// Whether the page's canvas stands for an open window: from an open that got one to the next
// close, even when the open then failed for its memory.
bool canvas_open = false;
uint32_t *pixel_memory = nullptr;
// The canvas takes bytes R, G, B, A; each present fills this copy of the pixels in that order, opaque.
uint32_t *canvas_memory = nullptr;

bool resizable = false; // opened while screen_resizable was 1

void release_memory() {
    std::free(pixel_memory);
    std::free(canvas_memory);
    pixel_memory = nullptr;
    canvas_memory = nullptr;
}

// Both memories at width x height, zeroed, published; false (and nothing published) without them.
bool make_memory(int width, int height) {
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixel_memory = static_cast<uint32_t *>(std::calloc(words, sizeof(uint32_t)));
    canvas_memory = static_cast<uint32_t *>(std::calloc(words, sizeof(uint32_t)));
    if (!pixel_memory || !canvas_memory) {
        release_memory();
        return false;
    }
    screen_publish(pixel_memory, width, height);
    return true;
}

// A resizable screen's canvas takes its box's new size: new memory, black. Without it the screen
// describes no pixel memory, as after a failed open, until a later resize's can be had.
void resize(int width, int height) {
    if (!resizable || !screen_size_fits(width, height)) return;
    if (width == screen_width && height == screen_height && screen_pixels) return;
    screen_publish(nullptr, 0, 0);
    release_memory();
    web_screen_resize_canvas(width, height);
    make_memory(width, height);
}

} // namespace

int screen_open(int width, int height, const wchar_t *title) {
    screen_close();
    if (!screen_size_fits(width, height)) return -3;
    const std::string text = screen_title_utf8(screen_title_characters(title));
    const int opened = web_screen_open_canvas(width, height, text.c_str(), screen_resizable);
    if (opened != 0) return opened;
    canvas_open = true;
    screen_exit = 0;
    if (!make_memory(width, height)) return -3;
    resizable = screen_resizable != 0;
    screen_finish_open();
    return 0;
}

int screen_close() {
    screen_unpublish();
    release_memory();
    // The page stops listening, and forgets the events it queued.
    if (canvas_open) web_screen_release_canvas();
    canvas_open = false;
    resizable = false;
    return 0;
}

void screen_pump() {
    if (!canvas_open) return;
    for (;;) {
        char code[32] = {};
        int values[2] = {};
        const int event = web_screen_next_event(code, sizeof(code), values);
        const int alt = values[0];
        const int vk = screen_web_virtual_key(code) & 0x1FF;
        switch (event) {
        case event_none:
            return;
        case event_key_down:
            // A repeat, as on X11, sets a held key again; it never releases one.
            if (vk != 0 && !screen_system_key(vk, alt != 0)) screen_keys[vk] = 1;
            break;
        case event_key_up:
            if (vk != 0) screen_keys[vk] = 0;
            break;
        case event_close:
            screen_exit = 1;
            break;
        case event_blur:
            // The page no longer hears the keyboard, so no release would arrive for a held key.
            screen_release_keys();
            break;
        case event_pointer:
            screen_pointer_at(values[0], values[1]);
            break;
        case event_button:
            screen_pointer_button(values[0] != 0);
            break;
        case event_wheel:
            screen_pointer_wheel(values[0]);
            break;
        case event_resize:
            resize(values[0], values[1]);
            break;
        }
    }
}

void screen_present() {
    if (!canvas_open) return;
    if (screen_pixels) {
        const size_t words = static_cast<size_t>(screen_width) * static_cast<size_t>(screen_height);
        for (size_t i = 0; i < words; i++) {
            // 0x00RRGGBB to the bytes R, G, B, 0xFF of a little-endian word.
            const uint32_t p = screen_pixels[i];
            canvas_memory[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        }
        web_screen_show(canvas_memory, screen_width, screen_height);
    }
    screen_pump();
}

void screen_sleep(int milliseconds) {
    // Hands the thread back to the browser, which draws the page and delivers its events; the
    // loop goes on when the timer fires.
    emscripten_sleep(static_cast<unsigned>(milliseconds < 0 ? 0 : milliseconds));
}
