#pragma once

// One window system's implementation of screen/screen.h, as a record of its calls, for a build
// that holds several and picks one when the program opens its window (screen_choice.cpp). Every
// backend keeps the whole contract of screen/screen.h on its own.
struct ScreenBackend {
    const char *name; // as ORRELIN_SCREEN names it
    int (*open)(int width, int height, const wchar_t *title);
    int (*close)();
    void (*pump)();
    void (*present)();
    void (*sleep)(int milliseconds);
};

extern const ScreenBackend screen_backend_headless;
extern const ScreenBackend screen_backend_x11;
extern const ScreenBackend screen_backend_wayland;
