// The headless screen as a program's only one: the calls of screen/screen.h go straight to it.

#include "screen/screen.h"
#include "screen/screen_backend.h"

int screen_open(int width, int height, const wchar_t *title) {
    return screen_backend_headless.open(width, height, title);
}

int screen_close() {
    return screen_backend_headless.close();
}

void screen_pump() {
    screen_backend_headless.pump();
}

void screen_present() {
    screen_backend_headless.present();
}

void screen_sleep(int milliseconds) {
    screen_backend_headless.sleep(milliseconds);
}
