#pragma once

// What the window tests do to a window from a second X client, as a user or a window manager
// would: find it by its class or its title, read its properties and its pixels, type into it
// through XTEST and ask it to close. Shared by the X11 screen tests and the Wine tests' x_probe.

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An error handler that ignores every error: windows may vanish while the tree is walked, and a
// failed request then simply reports nothing.
int x_ignore_error(Display *display, XErrorEvent *event);

// A text property (format 8) of the given type, or "" when it is unset or of another type.
std::string x_text_property(Display *display, Window window, const char *name, const char *type);

// The values of a 32-bit property of the given type, or none.
std::vector<long> x_long_property(Display *display, Window window, const char *name, Atom type);

// The names of the atoms in an atom-list property such as WM_PROTOCOLS.
std::vector<std::string> x_atom_names(Display *display, Window window, const char *name);

// The title a window manager shows: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string x_window_title(Display *display, Window window);

// The first viewable window at or below from, depth first, whose class hint has the resource
// name res_name, or 0. A window manager puts the client window inside a frame of its own.
Window x_find_by_class(Display *display, Window from, const char *res_name);

// The first viewable window at or below from, depth first, whose title is title, or 0.
Window x_find_by_title(Display *display, Window from, const std::string &title);

// How many windows at or below from, viewable or not, have the resource name res_name.
int x_count_by_class(Display *display, Window from, const char *res_name);

// Pixels read back from a window: width x height words 0x00RRGGBB, row 0 first.
struct XPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> words;
};

// Reads the window's top-left width x height pixels; false when they cannot be read or the
// visual is not 8-8-8 true colour, the only one whose words are the colours drawn.
bool x_capture(Display *display, Window window, int width, int height, XPixels *out);

// Reads the whole window, as x_capture.
bool x_capture_window(Display *display, Window window, XPixels *out);

// How many pixels differ between two images of words: the differing words they share, plus every
// word of the longer one past the end of the shorter. *first is the index of the first difference.
size_t x_differing_pixels(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b,
                          size_t *first);

// Presses (down) or releases the key that carries keysym through XTEST and waits until the server
// has handled it; false when no key of the keyboard has the keysym.
bool x_fake_key(Display *display, KeySym keysym, bool down);

// Moves the pointer through XTEST to (x, y) of window's client area and waits until the server
// has handled it.
void x_fake_pointer(Display *display, Window window, int x, int y);

// Presses (down) or releases a pointer button through XTEST (1 the left; 4 and 5 the wheel's
// notches away from and toward the user) and waits until the server has handled it.
void x_fake_button(Display *display, unsigned int button, bool down);

// Turns the wheel by steps notches, positive away from the user: a press and release of button 4
// (or 5) each.
void x_fake_wheel(Display *display, int steps);

// Sends WM_DELETE_WINDOW, as a window manager's close box does; false when it cannot be sent.
bool x_send_delete_window(Display *display, Window window);
