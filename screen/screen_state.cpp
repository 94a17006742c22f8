// The screen's published state, the same for every backend: one window per process.

#include "screen/screen.h"

int screen_width = 0;
int screen_height = 0;
int screen_pitch = 0;
int screen_exit = 0;
int screen_keys[512] = {};
uint32_t *screen_pixels = nullptr;
