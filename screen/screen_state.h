#pragma once

#include <cstdint>

// What every backend does to the published state of screen/screen.h, written once: the pixel
// memory described after an open, the closed screen after a close, and the keys let go when the
// window no longer hears the keyboard. Only the backends include this header.

// Publishes a window's pixel memory: width x height words at pixels, rows 4 x width bytes apart.
void screen_publish(uint32_t *pixels, int width, int height);

// The last steps of every successful open, after the window is shown: one pump for the messages
// that opening produced, then every key up (a key message delivered while the window opened is
// forgotten; a close request is not) and the published pixel memory black.
void screen_finish_open();

// What a close leaves, as at program start: no pixel memory (screen_pixels null, width, height and
// pitch 0) and no key down. screen_exit keeps its value.
void screen_unpublish();

// Every key up, and the left button: for a window that lost the keyboard focus, whose releases go
// elsewhere.
void screen_release_keys();

// The pointer seen at (x, y) in the client area: while the left button is held the move from its
// last place adds to the drag. entered: it has just come over the window from elsewhere, which is
// no move of the drag.
void screen_pointer_at(int x, int y, bool entered = false);

// The left button pressed (down) or let go.
void screen_pointer_button(bool down);

// Wheel steps, positive away from the user.
void screen_pointer_wheel(int steps);

// The pointer as an open and a close leave it: at (0, 0), no button, nothing added up.
void screen_pointer_forget();
