#pragma once

#include <cstdint>

// The window the demo draws into: one per process, its backend chosen by the build (Win32, web or
// headless) or, on Linux, by each open (Wayland, X11 or headless: screen/screen_choice.cpp). The
// pixel memory holds screen_width x screen_height words 0x00RRGGBB, row 0 at the top, rows
// screen_pitch = 4 * width bytes apart, so the device's framebuffer rows can point straight into
// it. screen_keys and screen_exit change only inside screen_open, screen_pump,
// screen_present and screen_close.
//
// The same rules on every backend:
// - Closed (at program start, and after screen_close or an open that closed the earlier window
//   and then failed before it created one): no pixel memory (screen_pixels null, width, height
//   and pitch 0) and every key up; screen_exit keeps its value. screen_present, screen_pump and
//   screen_close then do nothing, as often as they are called.
// - A window that loses the keyboard focus lets every key go, since their releases go to the
//   window that has it; a key still held when the focus comes back reads as up until its next
//   press or auto-repeat, as a key held while the window opens does.
// - An open may follow any earlier open or close, any number of times in one process.
// - The pointer: screen_mouse_x and screen_mouse_y are where it was last seen over the window's
//   client area (pixels from its top-left corner); screen_mouse_down is 1 while the left button is
//   held over the window (a window that loses the pointer's grab or the focus lets it go).
//   screen_drag_x, screen_drag_y and screen_wheel only ever add up: the pointer's moves while the
//   left button is held, and wheel steps (positive away from the user, one per notch), until the
//   program sets them back to 0 once it has used them. An open and a close set them all to 0.
// - A window opened while screen_resizable is 1 may be resized by its user: a pump that sees the
//   new size of its client area replaces the pixel memory (the earlier one is released) and
//   publishes the new screen_pixels, screen_width, screen_height and screen_pitch, black. With
//   screen_resizable 0 the window keeps its size. Memory is allocated only by an open or a resize.

extern int screen_width;
extern int screen_height;
extern int screen_pitch;
extern int screen_exit;      // set to 1 by every close request; the window stays
extern int screen_keys[512]; // indexed by Windows virtual-key code & 0x1FF: 1 down, 0 up
extern uint32_t *screen_pixels;
extern int screen_mouse_x; // the pointer's last place over the client area, in pixels
extern int screen_mouse_y;
extern int screen_mouse_down; // 1 while the left button is held
extern int screen_drag_x;     // pointer moves while the left button is held, added up
extern int screen_drag_y;
extern int screen_wheel;     // wheel steps, added up: positive away from the user
extern int screen_resizable; // read by each open: 1 lets the user resize that window

// Opens a window whose client area is width x height, shown centred with its top on the screen,
// pixels zeroed, keys up, screen_exit 0. A resizable one may already have the size the window
// system gave it at once (a tiling compositor's tile) when the open returns. Returns 0, or -1 (no
// display or window class), -2 (window) or -3 (pixel memory or image). An open first closes what an
// earlier one left.
//
// Every backend takes the same sizes (screen/screen_size.h): width and height from 1 to 32767,
// with 4 x width x height bytes of pixel memory an int can count. Any other size returns -3
// straight after that close and before the window system is asked for anything, so even without a
// display: the screen is closed, and screen_exit keeps its value. After another failure the
// screen describes no pixel memory either, but what the open created before it failed (a
// window, whose messages screen_pump and screen_present still take) stays until the next close.
int screen_open(int width, int height, const wchar_t *title);

// Releases what an open created and leaves the screen closed; returns 0.
int screen_close();

// Handles every message already waiting for the window and returns; never waits for input.
void screen_pump();

// Copies the whole pixel memory to the window, then pumps. Without pixel memory (after a failed
// open) it only pumps.
void screen_present();

// Suspends the thread for the given number of milliseconds: the pause between frames.
void screen_sleep(int milliseconds);
