// The Linux screen: Wayland, X11 or headless, picked by each open. ORRELIN_SCREEN names one;
// without it a Wayland compositor is asked first when WAYLAND_DISPLAY is set, then the X server.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/screen.h"
#include "screen/screen_backend.h"
#include "screen/screen_report.h"
#include "screen/screen_size.h"
#include "screen/screen_wayland.h"

namespace {

const ScreenBackend *const backends[] = {&screen_backend_wayland, &screen_backend_x11,
                                         &screen_backend_headless};

// The backend of the last open; it stays the one asked until the next open, so that a failed
// open's window still takes its messages and the close reaches it.
const ScreenBackend *chosen = nullptr;

bool set(const char *name) {
    const char *value = std::getenv(name);
    return value && *value;
}

// Why the X11 backend found no display: its open returns -1 only then.
std::string x11_refusal() {
    return set("DISPLAY") ? "no X display answers at DISPLAY=" + std::string(std::getenv("DISPLAY"))
                          : "DISPLAY is not set";
}

void say(const std::string &line) {
    std::fprintf(stderr, "orrelin: %s\n", line.c_str());
}

} // namespace

int screen_open(int width, int height, const wchar_t *title) {
    screen_close();
    chosen = nullptr;
    if (!screen_size_fits(width, height)) return -3;
    if (set("ORRELIN_SCREEN")) {
        const char *name = std::getenv("ORRELIN_SCREEN");
        for (const ScreenBackend *backend : backends) {
            if (std::strcmp(backend->name, name) == 0) chosen = backend;
        }
        if (!chosen) {
            say("ORRELIN_SCREEN=" + std::string(name) + " is not x11, wayland or headless");
            return -1;
        }
        const int result = chosen->open(width, height, title);
        if (result == -1 && chosen == &screen_backend_wayland) {
            say(std::string("no Wayland window: ") + screen_wayland_refusal);
        } else if (result == -1 && chosen == &screen_backend_x11) {
            say("no X11 window: " + x11_refusal());
        }
        if (result == 0) screen_report_backend(chosen->name);
        return result;
    }
    std::string wayland_refusal = "WAYLAND_DISPLAY is not set";
    if (set("WAYLAND_DISPLAY")) {
        chosen = &screen_backend_wayland;
        const int result = chosen->open(width, height, title);
        if (result == 0) screen_report_backend(chosen->name);
        if (result != -1) return result;
        wayland_refusal = screen_wayland_refusal;
    }
    chosen = &screen_backend_x11;
    const int result = chosen->open(width, height, title);
    if (result == -1) {
        say("no window: " + wayland_refusal + ", and " + x11_refusal());
    } else if (set("WAYLAND_DISPLAY")) {
        say(wayland_refusal + "; the window opens on X11");
    }
    if (result == 0) screen_report_backend(chosen->name);
    return result;
}

int screen_close() {
    // Every backend, since any of them may hold what an earlier open left.
    for (const ScreenBackend *backend : backends) backend->close();
    return 0;
}

void screen_pump() {
    if (chosen) chosen->pump();
}

void screen_present() {
    if (chosen) chosen->present();
}

void screen_sleep(int milliseconds) {
    if (chosen) {
        chosen->sleep(milliseconds);
    } else {
        screen_backend_x11.sleep(milliseconds);
    }
}
