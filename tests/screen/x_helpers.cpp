/*
 * Looks at and drives windows through Xlib, keeping no state of its own between calls. Property
 * reads go through read_property, whose buffer the text and long readers copy and then free. Both
 * searches share one depth-first walk and differ only in the test they pass it. Input goes in
 * through XTEST, and each request is followed by XSync so that the next step sees its effect.
 * Windows can vanish between two requests, so a caller needs an error handler that returns, such
 * as x_ignore_error, installed first.
 */
#include "tests/screen/x_helpers.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>

namespace {

// One property's raw value, freed by the caller's XFree; null data when it is unset or of
// another format.
struct RawProperty {
    unsigned char *data = nullptr;
    unsigned long count = 0;
    Atom type = None;
    int format = 0;
};

// Reads from the start of the property, at most 1024 four-byte units (4096 bytes). When the
// property has another type, the call still succeeds and gives the actual type and format with a
// count of 0, so the callers copy nothing.
RawProperty read_property(Display *display, Window window, const char *name, Atom type) {
    RawProperty p;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &p.type, &p.format, &p.count, &after, &p.data) != Success) {
        // Callers decide by data alone whether there is something to copy and free.
        p.data = nullptr;
    }
    return p;
}

bool has_class(Display *display, Window window, const char *res_name) {
    XClassHint hint = {};
    if (!XGetClassHint(display, window, &hint)) return false;
    // Compared before the frees below, because both strings belong to this caller once the hint is
    // fetched.
    const bool match = hint.res_name && std::strcmp(hint.res_name, res_name) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

// IsViewable needs every ancestor mapped too: a mapped window inside an unmapped one does not
// count.
bool is_viewable(Display *display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The children of a window, bottom first; none when it has vanished.
std::vector<Window> children_of(Display *display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        out.assign(children, children + count);
    }
    if (children) XFree(children);
    return out;
}

// Tests a window before its children, and siblings bottom first, so the lowest match in the
// stacking order wins. A match that is not viewable does not end the search; its children are
// still visited.
template <typename Match> Window find_viewable(Display *display, Window window, Match match) {
    if (match(window) && is_viewable(display, window)) return window;
    for (Window child : children_of(display, window)) {
        if (Window found = find_viewable(display, child, match)) return found;
    }
    return 0;
}

} // namespace

// Xlib's default handler ends the process. Returning, whatever the value, lets the failed call
// report its failure to the code that made it.
int x_ignore_error(Display *, XErrorEvent *) {
    return 0;
}

std::string x_text_property(Display *display, Window window, const char *name, const char *type) {
    RawProperty p = read_property(display, window, name, XInternAtom(display, type, False));
    std::string out;
    if (p.data && p.format == 8) out.assign(reinterpret_cast<char *>(p.data), p.count);
    if (p.data) XFree(p.data);
    return out;
}

std::vector<long> x_long_property(Display *display, Window window, const char *name, Atom type) {
    RawProperty p = read_property(display, window, name, type);
    std::vector<long> out;
    if (p.data && p.format == 32) {
        // Xlib hands 32-bit values over as longs, whatever their width.
        const auto *values = reinterpret_cast<const long *>(p.data);
        // The count is in items, not bytes: with 8-byte longs, three values fill 24 bytes.
        out.assign(values, values + p.count);
    }
    if (p.data) XFree(p.data);
    return out;
}

std::vector<std::string> x_atom_names(Display *display, Window window, const char *name) {
    std::vector<std::string> out;
    for (long atom : x_long_property(display, window, name, XA_ATOM)) {
        char *s = XGetAtomName(display, static_cast<Atom>(atom));
        if (s) out.emplace_back(s);
        if (s) XFree(s);
    }
    return out;
}

std::string x_window_title(Display *display, Window window) {
    std::string title = x_text_property(display, window, "_NET_WM_NAME", "UTF8_STRING");
    // An empty _NET_WM_NAME falls through to WM_NAME just as an unset one does.
    if (!title.empty()) return title;
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

Window x_find_by_class(Display *display, Window from, const char *res_name) {
    return find_viewable(display, from, [&](Window w) { return has_class(display, w, res_name); });
}

// An empty title matches the first viewable window that has none, possibly from itself.
Window x_find_by_title(Display *display, Window from, const std::string &title) {
    return find_viewable(display, from,
                         [&](Window w) { return x_window_title(display, w) == title; });
}

int x_count_by_class(Display *display, Window from, const char *res_name) {
    // A match does not stop the descent: a matching window with two matching children counts as 3.
    int count = has_class(display, from, res_name) ? 1 : 0;
    for (Window child : children_of(display, from))
        count += x_count_by_class(display, child, res_name);
    return count;
}

bool x_capture(Display *display, Window window, int width, int height, XPixels *out) {
    // Checked before the casts, which would turn a negative size into a huge unsigned one.
    if (width < 1 || height < 1) return false;
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    const bool true_colour =
        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (true_colour) {
        out->width = image->width;
        out->height = image->height;
        out->words.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
        size_t i = 0;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                // XGetPixel deals with the image's byte order and pixel size. The mask keeps the
                // low 32 bits where unsigned long is wider.
                out->words[i++] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFul);
            }
        }
    }
    XDestroyImage(image);
    return true_colour;
}

bool x_capture_window(Display *display, Window window, XPixels *out) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    return x_capture(display, window, attributes.width, attributes.height, out);
}

// For {1, 2, 3} and {1, 5, 3, 4}, three words are shared, *first is 1 and the result is 2: one
// differing word plus one extra. With no difference in the shared part, *first is the shared
// length, which for identical images is one past the end.
size_t x_differing_pixels(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b,
                          size_t *first) {
    const size_t shared = std::min(a.size(), b.size());
    size_t count = 0;
    *first = shared;
    for (size_t i = 0; i < shared; ++i) {
        if (a[i] == b[i]) continue;
        if (count++ == 0) *first = i;
    }
    return count + (std::max(a.size(), b.size()) - shared);
}

bool x_fake_key(Display *display, KeySym keysym, bool down) {
    // Keycode 0 means no key. Only the key itself is pressed, so a keysym on its shifted level
    // needs Shift held by the caller.
    KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0) return false;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

void x_fake_pointer(Display *display, Window window, int x, int y) {
    const Window root = DefaultRootWindow(display);
    int root_x = 0, root_y = 0;
    Window child = 0;
    // XTEST moves in root coordinates: with the window's origin at (100, 50), the point (10, 5)
    // becomes (110, 55).
    XTranslateCoordinates(display, window, root, x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), root_x, root_y, CurrentTime);
    XSync(display, False);
}

void x_fake_button(Display *display, unsigned int button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
}

void x_fake_wheel(Display *display, int steps) {
    const unsigned int button = steps > 0 ? 4 : 5;
    // Zero steps send nothing; -2 presses and releases button 5 twice.
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
        x_fake_button(display, button, true);
        x_fake_button(display, button, false);
    }
}

bool x_send_delete_window(Display *display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window, whatever events it
    // selected. A zero result only means the event could not be encoded; a vanished window is
    // reported to the error handler instead.
    if (!XSendEvent(display, window, False, NoEventMask, &event)) return false;
    XSync(display, False);
    return true;
}
