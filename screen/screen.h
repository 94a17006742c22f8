#pragma once

#include <cstdint>

// The window the demo draws into: one per process, chosen by the build (X11, Win32 or headless).
// The pixel memory holds screen_width x screen_height words 0x00RRGGBB, row 0 at the top, rows
// screen_pitch = 4 * width bytes apart, so the device's framebuffer rows can point straight into
// it. screen_keys and screen_exit change only inside screen_open, screen_pump and screen_present.

extern int screen_width;
extern int screen_height;
extern int screen_pitch;
extern int screen_exit;      // set to 1 by every close request; the window stays
extern int screen_keys[512]; // indexed by Windows virtual-key code & 0x1FF: 1 down, 0 up
extern uint32_t *screen_pixels;

// Opens a window whose client area is width x height, shown centred with its top on the screen,
// pixels zeroed, keys up, screen_exit 0. Returns 0, or -1 (no display or window class),
// -2 (window) or -3 (pixel memory or image). An open first closes what an earlier one left.
//
// Every backend takes the same sizes (screen/screen_size.h): width and height from 1 to 32767,
// with 4 x width x height bytes of pixel memory an int can count. Any other size returns -3
// straight after that close and before the window system is asked for anything, so even without a
// display: nothing is left open, and screen_exit, the sizes, the pitch and screen_pixels keep their
// values (screen_pixels, as after every close, no longer points at pixel memory). After another
// failure, what the open created before it failed stays until the next close.
int screen_open(int width, int height, const wchar_t *title);

// Releases what an open created; returns 0.
int screen_close();

// Handles every message already waiting and returns; never waits for input.
void screen_pump();

// Copies the whole pixel memory to the window, then pumps.
void screen_present();

// Suspends the thread for the given number of milliseconds: the pause between frames.
void screen_sleep(int milliseconds);
