/*
 * Picks the stderr line by the backend's name and adds the variable that names its display; any
 * unknown name reads as headless.
 */
#include "screen/screen_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Unset becomes empty text, as neither strcmp nor %s may get null.
const char *variable(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

} // namespace

void screen_report_backend(const char *name) {
    if (std::strcmp(variable("ORRELIN_VERBOSE"), "1") != 0) return;
    if (std::strcmp(name, "wayland") == 0) {
        std::fprintf(stderr, "orrelin: screen: Wayland (WAYLAND_DISPLAY=%s)\n",
                     variable("WAYLAND_DISPLAY"));
    } else if (std::strcmp(name, "x11") == 0) {
        std::fprintf(stderr, "orrelin: screen: X11 (DISPLAY=%s)\n", variable("DISPLAY"));
    } else {
        std::fprintf(stderr, "orrelin: screen: headless, no window\n");
    }
}
