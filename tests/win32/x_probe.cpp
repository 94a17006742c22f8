// A small native X client that drives a window from outside, as a user would: it finds a
// top-level window by its title, reads its pixels, types keys through XTEST and asks it to close.
//
//   x_probe find TITLE TIMEOUT_MS             prints "ID WIDTH HEIGHT" of the first window so
//   titled x_probe wait-frame ID EXPECTED.raw TIMEOUT_MS ACTUAL.raw
//                                             waits until the window shows the expected pixels
//   x_probe key ID KEYSYM HOLD_MS             presses and releases a key (focus set to ID first)
//   x_probe close ID                          sends WM_DELETE_WINDOW, as a window manager's close
//   box x_probe png-matches IMAGE.png PIXELS.raw  compares a PNG's RGB with packed 0x00RRGGBB words
//
// A raw file holds one little-endian 32-bit word 0x00RRGGBB per pixel, row 0 first.
// Exit status 0 on success, 1 when the check fails or times out, 2 on a usage or X error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool read_file(const char *path, std::vector<unsigned char> *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool write_file(const char *path, const std::vector<unsigned char> &data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
std::string window_title(Display *display, Window window) {
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<char *>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (!title.empty()) return title;
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

Window find_titled(Display *display, Window parent, const std::string &title) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; i++) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        if (attributes.map_state == IsViewable && window_title(display, children[i]) == title) {
            found = children[i];
        } else {
            found = find_titled(display, children[i], title);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The window's pixels as packed 0x00RRGGBB words; false if the visual is not 8-8-8 true colour.
bool capture(Display *display, Window window, int *width, int *height,
             std::vector<unsigned char> *out) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool ok =
        image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (ok) {
        *width = image->width;
        *height = image->height;
        out->resize(4 * static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
        unsigned char *p = out->data();
        for (int y = 0; y < image->height; y++) {
            for (int x = 0; x < image->width; x++) {
                unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFul;
                *p++ = static_cast<unsigned char>(pixel);
                *p++ = static_cast<unsigned char>(pixel >> 8);
                *p++ = static_cast<unsigned char>(pixel >> 16);
                *p++ = 0;
            }
        }
    }
    XDestroyImage(image);
    return ok;
}

size_t differing_pixels(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b,
                        size_t *first) {
    size_t count = 0;
    *first = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 4) != 0) {
            if (count == 0) *first = i / 4;
            count++;
        }
    }
    return count;
}

Window parse_window(const char *text) {
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

int command_find(Display *display, const char *title, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Window window = find_titled(display, DefaultRootWindow(display), title);
        if (window != 0) {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, window, &attributes);
            std::printf("0x%lx %d %d\n", static_cast<unsigned long>(window), attributes.width,
                        attributes.height);
            return 0;
        }
        if (Clock::now() > deadline) break;
        sleep_ms(50);
    }
    std::fprintf(stderr, "no viewable window titled \"%s\" within %d ms\n", title, timeout_ms);
    return 1;
}

int command_wait_frame(Display *display, Window window, const char *expected_path, int timeout_ms,
                       const char *actual_path) {
    std::vector<unsigned char> expected, actual;
    if (!read_file(expected_path, &expected)) {
        std::fprintf(stderr, "cannot read %s\n", expected_path);
        return 2;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int width = 0, height = 0;
    for (;;) {
        if (!capture(display, window, &width, &height, &actual)) {
            std::fprintf(stderr, "cannot read the pixels of window 0x%lx\n",
                         static_cast<unsigned long>(window));
            return 2;
        }
        if (actual == expected) return 0;
        if (Clock::now() > deadline) break;
        sleep_ms(20);
    }
    write_file(actual_path, actual);
    size_t first = 0;
    size_t count = differing_pixels(actual, expected, &first);
    std::fprintf(
        stderr,
        "window %dx%d (%zu bytes, expected %zu): %zu pixels differ, the first at (%zu, %zu); "
        "captured into %s\n",
        width, height, actual.size(), expected.size(), count,
        width > 0 ? first % static_cast<size_t>(width) : 0,
        width > 0 ? first / static_cast<size_t>(width) : 0, actual_path);
    return 1;
}

int command_key(Display *display, Window window, const char *name, int hold_ms) {
    KeySym keysym = XStringToKeysym(name);
    KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0) {
        std::fprintf(stderr, "no key for \"%s\"\n", name);
        return 2;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    sleep_ms(hold_ms);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return 0;
}

int command_close(Display *display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    if (!XSendEvent(display, window, False, NoEventMask, &event)) return 2;
    XSync(display, False);
    return 0;
}

int command_png_matches(const char *png_path, const char *raw_path) {
    std::vector<unsigned char> raw;
    if (!read_file(raw_path, &raw)) {
        std::fprintf(stderr, "cannot read %s\n", raw_path);
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char *rgb = stbi_load(png_path, &width, &height, &channels, 3);
    if (rgb == nullptr) {
        std::fprintf(stderr, "cannot decode %s: %s\n", png_path, stbi_failure_reason());
        return 1;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t differ = raw.size() == 4 * pixels ? 0 : pixels;
    for (size_t i = 0; differ == 0 && i < pixels; i++) {
        if (rgb[3 * i] != raw[4 * i + 2] || rgb[3 * i + 1] != raw[4 * i + 1] ||
            rgb[3 * i + 2] != raw[4 * i]) {
            differ++;
        }
    }
    stbi_image_free(rgb);
    if (differ != 0) {
        std::fprintf(stderr, "%s (%dx%d) does not hold the pixels of %s (%zu bytes)\n", png_path,
                     width, height, raw_path, raw.size());
        return 1;
    }
    return 0;
}

// Windows may vanish while the tree is walked; a failed request then simply reports nothing.
int ignore_x_error(Display *, XErrorEvent *) {
    return 0;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: x_probe find TITLE TIMEOUT_MS | wait-frame ID EXPECTED.raw TIMEOUT_MS ACTUAL.raw |"
        " key ID KEYSYM HOLD_MS | close ID | png-matches IMAGE.png PIXELS.raw\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "png-matches")
        return argc == 4 ? command_png_matches(argv[2], argv[3]) : usage();

    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open display \"%s\"\n", XDisplayName(nullptr));
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    int status = 2;
    if (command == "find" && argc == 4) {
        status = command_find(display, argv[2], std::atoi(argv[3]));
    } else if (command == "wait-frame" && argc == 6) {
        status = command_wait_frame(display, parse_window(argv[2]), argv[3], std::atoi(argv[4]),
                                    argv[5]);
    } else if (command == "key" && argc == 5) {
        status = command_key(display, parse_window(argv[2]), argv[3], std::atoi(argv[4]));
    } else if (command == "close" && argc == 3) {
        status = command_close(display, parse_window(argv[2]));
    } else {
        status = usage();
    }
    XCloseDisplay(display);
    return status;
}
