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

// Every key up: for a window that lost the keyboard focus, whose releases go elsewhere.
void screen_release_keys();
