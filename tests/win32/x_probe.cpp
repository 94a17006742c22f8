// A small native X client that drives a window from outside, as a user would: it finds a
// top-level window by its title, reads its pixels, types keys through XTEST and asks it to close.
//
//   x_probe find TITLE TIMEOUT_MS
//       prints "ID WIDTH HEIGHT" of the first viewable window so titled
//   x_probe wait-frame ID EXPECTED.raw TIMEOUT_MS ACTUAL.raw
//       waits until the window shows the expected pixels; else writes what it shows to ACTUAL.raw
//   x_probe key ID KEYSYM HOLD_MS
//       presses and releases a key (focus set to ID first)
//   x_probe close ID
//       sends WM_DELETE_WINDOW, as a window manager's close box does
//   x_probe png-matches IMAGE.png PIXELS.raw
//       compares a PNG's RGB with packed 0x00RRGGBB words
//
// A raw file holds one little-endian 32-bit word 0x00RRGGBB per pixel, row 0 first.
// Exit status 0 on success, 1 when the check fails or times out, 2 on a usage or X error.
// The X side is tests/screen/x_helpers.h, which the X11 screen tests use as well.

#include "tests/screen/x_helpers.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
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

// Words as the raw files hold them: little-endian, 4 bytes each.
std::vector<unsigned char> raw_bytes(const std::vector<uint32_t> &words) {
    std::vector<unsigned char> bytes;
    bytes.reserve(4 * words.size());
    for (uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(word >> shift));
    }
    return bytes;
}

// The words of a raw file; false when its length is not a whole number of words.
bool raw_words(const std::vector<unsigned char> &bytes, std::vector<uint32_t> *words) {
    if (bytes.size() % 4 != 0) return false;
    words->resize(bytes.size() / 4);
    for (size_t i = 0; i < words->size(); i++) {
        const unsigned char *b = &bytes[4 * i];
        (*words)[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                      static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    return true;
}

Window parse_window(const char *text) {
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

int command_find(Display *display, const char *title, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        Window window = x_find_by_title(display, DefaultRootWindow(display), title);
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
    std::vector<unsigned char> expected_bytes;
    std::vector<uint32_t> expected;
    if (!read_file(expected_path, &expected_bytes) || !raw_words(expected_bytes, &expected)) {
        std::fprintf(stderr, "cannot read whole pixels from %s\n", expected_path);
        return 2;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    XPixels shown;
    for (;;) {
        if (!x_capture_window(display, window, &shown)) {
            std::fprintf(stderr, "cannot read the pixels of window 0x%lx\n",
                         static_cast<unsigned long>(window));
            return 2;
        }
        if (shown.words == expected) return 0;
        if (Clock::now() > deadline) break;
        sleep_ms(20);
    }
    write_file(actual_path, raw_bytes(shown.words));
    size_t first = 0;
    const size_t count = x_differing_pixels(shown.words, expected, &first);
    const auto width = static_cast<size_t>(shown.width);
    std::fprintf(stderr,
                 "window %dx%d (%zu pixels, expected %zu): %zu pixels differ, the first at "
                 "(%zu, %zu); captured into %s\n",
                 shown.width, shown.height, shown.words.size(), expected.size(), count,
                 width > 0 ? first % width : 0, width > 0 ? first / width : 0, actual_path);
    return 1;
}

int command_key(Display *display, Window window, const char *name, int hold_ms) {
    const KeySym keysym = XStringToKeysym(name);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    if (!x_fake_key(display, keysym, true)) {
        std::fprintf(stderr, "no key for \"%s\"\n", name);
        return 2;
    }
    sleep_ms(hold_ms);
    x_fake_key(display, keysym, false);
    return 0;
}

int command_close(Display *display, Window window) {
    return x_send_delete_window(display, window) ? 0 : 2;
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
    XSetErrorHandler(x_ignore_error);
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
