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

// Stores only the pointer; freeing the pixels stays with the backend.
void screen_publish(uint32_t *pixels, int width, int height) {
    screen_pixels = pixels;
    screen_width = width;
    screen_height = height;
    screen_pitch = width * 4;
}

// Needs screen_publish first, since the memset writes through screen_pixels for the size stored
// there. The keys are released after the pump because the pump itself can set them.
void screen_finish_open() {
    screen_pump();
    screen_release_keys();
    std::memset(screen_pixels, 0,
                static_cast<size_t>(screen_width) * static_cast<size_t>(screen_height) * 4);
}

void screen_unpublish() {
    screen_publish(nullptr, 0, 0);
    screen_release_keys();
}

void screen_release_keys() {
    // The operand is the array itself, so sizeof covers all 512 ints.
    std::memset(screen_keys, 0, sizeof(screen_keys));
}
