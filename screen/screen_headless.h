#pragma once

#include <cstdint>

// Controls of the headless screen, for tests. The headless screen keeps its pixels on the heap and
// has no window: key and close messages come from a queue that a test fills beforehand.
//
// Pumps are numbered from 0 in the order they run: the pump inside screen_open is pump 0, and every
// later screen_pump and every present's pump takes the next number. The frame loop pumps twice a
// frame, so frame k (from 1) reads the keys as pump 2k - 1 left them and presents with pump 2k.
// A message queued for pump p is handled by the first pump whose number is p or more; messages for
// the same pump are handled in the order they were queued.
//
// The headless window exists from an open that creates it to the next close, so also after an
// open that fails with -3. Without one, as on every backend, screen_pump and screen_present do
// nothing: they take no number, and queued messages wait for the next open.

// Forgets every queued message, the counters, the present callback, the planned open failure, the
// close bound and a held Alt. screen_keys and screen_exit are left to the next open.
void screen_headless_reset();

// Queues a key-down (down != 0) or key-up message for the key with Windows virtual-key code vk, as
// the keyboard sends it. As on every backend, the presses Windows calls system keys (a press while
// Alt is held, that is after a key-down of KEY_ALT and before its key-up, Alt itself, and F10;
// screen/system_keys.h) leave screen_keys unchanged, and a key-up always clears its key.
void screen_headless_queue_key(int pump_index, int vk, int down);

// Queues a close request, the message the window's close box sends.
void screen_headless_queue_close(int pump_index);

// Queues the loss of the keyboard focus, as when the user switches to another window: every key
// goes up. The keyboard itself still holds what it holds, Alt included.
void screen_headless_queue_focus_loss(int pump_index);

// Queues the pointer's move to (x, y) in the window, as the pointer device reports it.
void screen_headless_queue_pointer(int pump_index, int x, int y);

// Queues a press (down != 0) or release of the left button.
void screen_headless_queue_button(int pump_index, int down);

// Queues wheel steps, positive away from the user.
void screen_headless_queue_wheel(int pump_index, int steps);

// Queues the user's resize of the window to a client area of width x height: a window opened
// resizable takes it (new pixel memory, black); any other keeps its size. A size that does not
// fit (screen/screen_size.h) is refused as a window system refuses it.
void screen_headless_queue_resize(int pump_index, int width, int height);

// Each later screen_open of a size that fits returns result (-1, -2 or -3) and leaves what a real
// backend leaves after that failure; 0 lets it succeed again. A size that does not fit returns -3
// first, as on every backend.
void screen_headless_fail_open(int result);

// The pump of the given present (from 1) also delivers a close request, so a frame loop ends after
// that many frames; 0 removes the bound.
void screen_headless_close_after(int presents);

// Called by every present that has pixel memory to show, before its pump, with the present's
// number (from 1) and the pixel memory.
using ScreenHeadlessPresent = void (*)(int present_index, const uint32_t *pixels, void *user);
void screen_headless_on_present(ScreenHeadlessPresent callback, void *user);

int screen_headless_pumps();    // pumps run since the last reset, the open's included
int screen_headless_presents(); // presents run since the last reset
int screen_headless_sleeps();   // screen_sleep calls since the last reset
int screen_headless_windows();  // 1 while the headless window exists, else 0
