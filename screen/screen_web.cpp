// The screen in a web page: a canvas stands for the window, and the page's key, focus and close
// events for its messages. The page's half is screen/web/screen_web.js, which the build puts into
// the program's script; it queues the events, and screen_pump takes them, so the key table and
// the close flag change only inside the screen's calls, as on every backend.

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
EM_JS(int, web_screen_open_canvas, (int width, int height, const char *title), {
    return Module.orrelinScreen.open(width, height, UTF8ToString(title));
});
EM_JS(void, web_screen_release_canvas, (), { Module.orrelinScreen.close(); });
EM_JS(void, web_screen_show, (const uint32_t *rgba, int width, int height), {
    Module.orrelinScreen.show(rgba, width, height);
});
// Takes the oldest queued event: its kind (below), its key code as UTF-8 into code, and whether
// Alt was held into alt. Kind 0 when none is left.
EM_JS(int, web_screen_next_event, (char *code, int size, int *alt), {
    return Module.orrelinScreen.next(code, size, alt);
});

namespace {

enum : int { event_none = 0, event_key_down = 1, event_key_up = 2, event_close = 3, event_blur = 4 };

// Whether the page's canvas stands for an open window: from an open that got one to the next
// close, even when the open then failed for its memory.
bool canvas_open = false;
uint32_t *pixel_memory = nullptr;
// The canvas takes bytes R, G, B, A; each present fills this copy of the pixels in that order, opaque.
uint32_t *canvas_memory = nullptr;

void release_memory() {
    std::free(pixel_memory);
    std::free(canvas_memory);
    pixel_memory = nullptr;
    canvas_memory = nullptr;
}

} // namespace

int screen_open(int width, int height, const wchar_t *title) {
    screen_close();
    if (!screen_size_fits(width, height)) return -3;
    const std::string text = screen_title_utf8(screen_title_characters(title));
    const int opened = web_screen_open_canvas(width, height, text.c_str());
    if (opened != 0) return opened;
    canvas_open = true;
    screen_exit = 0;
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixel_memory = static_cast<uint32_t *>(std::calloc(words, sizeof(uint32_t)));
    canvas_memory = static_cast<uint32_t *>(std::calloc(words, sizeof(uint32_t)));
    if (!pixel_memory || !canvas_memory) {
        release_memory();
        return -3;
    }
    screen_publish(pixel_memory, width, height);
    screen_finish_open();
    return 0;
}

int screen_close() {
    screen_unpublish();
    release_memory();
    // The page stops listening, and forgets the events it queued.
    if (canvas_open) web_screen_release_canvas();
    canvas_open = false;
    return 0;
}

void screen_pump() {
    if (!canvas_open) return;
    for (;;) {
        char code[32] = {};
        int alt = 0;
        const int event = web_screen_next_event(code, sizeof(code), &alt);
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
