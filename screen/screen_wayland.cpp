// The screen on Wayland: one xdg_toplevel whose pixels go to the compositor through two wl_shm
// buffers in an anonymous memory file. The program draws into memory of its own; each present
// copies it into a buffer the compositor has released, so a buffer it still reads is never
// written, and presents are paced by the compositor's frame callbacks.

#include "screen/screen_wayland.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <bit>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "screen/screen.h"
#include "screen/screen_backend.h"
#include "screen/screen_size.h"
#include "screen/screen_state.h"
#include "screen/system_keys.h"
#include "screen/title_text.h"
#include "screen/x11_keys.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

const char *screen_wayland_refusal = "";

namespace {

using Clock = std::chrono::steady_clock;

// How long a present waits for the compositor: for the last frame's callback, then for a free
// buffer. A compositor that does not draw the window (hidden, say) sends no callbacks; the loop
// then goes on at this pace rather than stopping.
constexpr int present_wait_ms = 100;
// How long an open waits for the compositor's first configure.
constexpr int configure_wait_ms = 5000;
// The evdev code of the left button (linux/input-event-codes.h, whose key names would clash with
// the screen's).
constexpr uint32_t evdev_button_left = 0x110;

wl_display *display = nullptr;
wl_registry *registry = nullptr;
wl_compositor *compositor = nullptr;
wl_shm *shm = nullptr;
xdg_wm_base *wm_base = nullptr;
wl_seat *seat = nullptr;
wl_keyboard *keyboard = nullptr;
wl_pointer *pointer = nullptr;
zxdg_decoration_manager_v1 *decoration_manager = nullptr;
wl_surface *surface = nullptr;
xdg_surface *shell_surface = nullptr;
xdg_toplevel *toplevel = nullptr;
zxdg_toplevel_decoration_v1 *decoration = nullptr;
wl_callback *frame_callback = nullptr; // the callback of the last commit, until it is done
bool configured = false;
bool resizable = false; // opened while screen_resizable was 1
bool drawing = false;   // the open made its buffers: a resize may replace them
// The size the compositor last asked of the window (0: its choice is the window's own).
int configured_width = 0;
int configured_height = 0;
// The wheel within one pointer frame: its notches when the compositor counts them, else its
// distance, of which wheel_notch makes a notch.
constexpr double wheel_notch = 10.0;
int wheel_notches = 0;
bool wheel_counted = false;
double wheel_distance = 0;
double wheel_left_over = 0;
// Once the connection fails, nothing more is sent or read on it, until the close.
bool broken = false;

struct Buffer {
    wl_buffer *buffer;
    uint32_t *pixels; // inside the mapped memory file
    bool busy;        // attached and not yet released by the compositor
};
Buffer buffers[2] = {};
int memory_file = -1;
void *mapped = nullptr;
size_t mapped_size = 0;
uint32_t *drawn_pixels = nullptr; // what the program draws into: screen_pixels

xkb_context *keys_context = nullptr;
xkb_keymap *keymap = nullptr;
xkb_state *key_state = nullptr;

// The connection failed (the compositor ended, or it sent a protocol error): one line, and the
// frame loop ends as after a close request.
void lose_connection() {
    if (broken) return;
    broken = true;
    const int error = wl_display_get_error(display);
    std::fprintf(stderr, "orrelin: the Wayland connection was lost (%s)\n",
                 std::strerror(error ? error : EPIPE));
    screen_exit = 1;
}

// Sends what is queued, waiting up to timeout_ms while the socket is full.
bool flush(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (wl_display_flush(display) == -1) {
        if (errno != EAGAIN || Clock::now() >= deadline) return false;
        pollfd fd = {wl_display_get_fd(display), POLLOUT, 0};
        poll(&fd, 1, 10);
    }
    return true;
}

// Sends what is queued, then reads and handles the compositor's events, waiting up to timeout_ms
// for the first of them; false once the connection has failed.
bool dispatch(int timeout_ms) {
    if (broken) return false;
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) == -1) {
            lose_connection();
            return false;
        }
    }
    if (!flush(timeout_ms) && errno != EAGAIN) {
        wl_display_cancel_read(display);
        lose_connection();
        return false;
    }
    pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) > 0) {
        if (wl_display_read_events(display) == -1) {
            lose_connection();
            return false;
        }
    } else {
        wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) == -1) {
        lose_connection();
        return false;
    }
    return true;
}

// Handles events until done() holds or timeout_ms has passed; whether done() holds.
template <typename Done> bool dispatch_until(Done done, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !dispatch(static_cast<int>(left.count()))) return done();
    }
    return true;
}

// The Windows virtual-key code of a key, or 0: from the keysym of the key's first level in its
// layout, as a virtual-key code does not depend on Shift; the keypad gives its digits while
// Num Lock is on. Keysyms have the X values, so the X11 table serves.
int key_code(uint32_t key) {
    if (!key_state) return 0;
    const xkb_keycode_t code = key + 8; // evdev codes, which xkb numbers from 8
    const xkb_layout_index_t layout = xkb_state_key_get_layout(key_state, code);
    const xkb_keysym_t *syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &syms) < 1) return 0;
    xkb_keysym_t keysym = syms[0];
    auto keypad = [](xkb_keysym_t s) { return s >= XKB_KEY_KP_Space && s <= XKB_KEY_KP_Equal; };
    if (keypad(keysym) &&
        xkb_state_mod_name_is_active(key_state, XKB_MOD_NAME_NUM, XKB_STATE_MODS_EFFECTIVE) > 0 &&
        xkb_keymap_key_get_syms_by_level(keymap, code, layout, 1, &syms) >= 1 && keypad(syms[0])) {
        keysym = syms[0];
    }
    return screen_x11_virtual_key(keysym);
}

void forget_keymap() {
    xkb_state_unref(key_state);
    xkb_keymap_unref(keymap);
    key_state = nullptr;
    keymap = nullptr;
}

void keyboard_keymap(void *, wl_keyboard *, uint32_t format, int32_t fd, uint32_t size) {
    // A new keymap (a virtual keyboard brings its own) replaces the last one.
    forget_keymap();
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && keys_context) {
        void *text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            keymap =
                xkb_keymap_new_from_buffer(keys_context, static_cast<const char *>(text),
                                           strnlen(static_cast<const char *>(text), size),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
        }
        if (keymap) key_state = xkb_state_new(keymap);
    }
    close(fd);
}

// Keys already held as the focus arrives read as up until their next press.
void keyboard_enter(void *, wl_keyboard *, uint32_t, wl_surface *, wl_array *) {}

// The keyboard now types elsewhere: the releases of the keys held now will not come here.
void keyboard_leave(void *, wl_keyboard *, uint32_t, wl_surface *) {
    screen_release_keys();
}

void keyboard_key(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    const int vk = key_code(key);
    if (!vk) return;
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        // What Windows sends as a system key leaves the table alone here too.
        const bool alt_held =
            xkb_state_mod_name_is_active(key_state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
        if (!screen_system_key(vk, alt_held)) screen_keys[vk & 0x1FF] = 1;
    } else {
        // Every release clears its key, Alt held or not, so that no key stays down.
        screen_keys[vk & 0x1FF] = 0;
    }
}

void keyboard_modifiers(void *, wl_keyboard *, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group) {
    if (key_state) xkb_state_update_mask(key_state, depressed, latched, locked, 0, 0, group);
}

// The compositor's key repeat is not wanted: a held key stays down until its release.
void keyboard_repeat_info(void *, wl_keyboard *, int32_t, int32_t) {}

const wl_keyboard_listener keyboard_listener = {keyboard_keymap,    keyboard_enter,
                                                keyboard_leave,     keyboard_key,
                                                keyboard_modifiers, keyboard_repeat_info};

void pointer_enter(void *, wl_pointer *, uint32_t, wl_surface *, wl_fixed_t x, wl_fixed_t y) {
    screen_pointer_at(wl_fixed_to_int(x), wl_fixed_to_int(y), true);
}

// The pointer is elsewhere: a button's release, if any, would go there.
void pointer_leave(void *, wl_pointer *, uint32_t, wl_surface *) {
    screen_pointer_button(false);
}

void pointer_motion(void *, wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    screen_pointer_at(wl_fixed_to_int(x), wl_fixed_to_int(y));
}

void pointer_button(void *, wl_pointer *, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    if (button == evdev_button_left)
        screen_pointer_button(state == WL_POINTER_BUTTON_STATE_PRESSED);
}

// Vertical values grow toward the user; the screen's wheel steps grow away from the user.
void pointer_axis(void *, wl_pointer *, uint32_t, uint32_t axis, wl_fixed_t value) {
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL) wheel_distance -= wl_fixed_to_double(value);
}

void pointer_frame(void *, wl_pointer *) {
    if (wheel_counted) {
        screen_pointer_wheel(wheel_notches);
    } else {
        wheel_left_over += wheel_distance;
        const int notches = static_cast<int>(wheel_left_over / wheel_notch);
        wheel_left_over -= notches * wheel_notch;
        screen_pointer_wheel(notches);
    }
    wheel_notches = 0;
    wheel_counted = false;
    wheel_distance = 0;
}

void pointer_axis_source(void *, wl_pointer *, uint32_t) {}

void pointer_axis_stop(void *, wl_pointer *, uint32_t, uint32_t) {}

void pointer_axis_discrete(void *, wl_pointer *, uint32_t axis, int32_t discrete) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
    wheel_notches -= discrete;
    wheel_counted = true;
}

// The events after these, which libwayland's newer versions add, the seat's version here never
// sends.
void pointer_unsent(void *, wl_pointer *, uint32_t, int32_t) {}

const wl_pointer_listener pointer_listener = {
    pointer_enter,
    pointer_leave,
    pointer_motion,
    pointer_button,
    pointer_axis,
    pointer_frame,
    pointer_axis_source,
    pointer_axis_stop,
    pointer_axis_discrete,
#ifdef WL_POINTER_AXIS_VALUE120_SINCE_VERSION
    pointer_unsent,
#endif
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    [](void *, wl_pointer *, uint32_t, uint32_t) {},
#endif
};

void release_pointer() {
    if (!pointer) return;
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer);
    } else {
        wl_pointer_destroy(pointer);
    }
    pointer = nullptr;
    screen_pointer_button(false);
}

void release_keyboard() {
    if (!keyboard) return;
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
        wl_keyboard_release(keyboard);
    } else {
        wl_keyboard_destroy(keyboard);
    }
    keyboard = nullptr;
    screen_release_keys();
}

void seat_capabilities(void *, wl_seat *, uint32_t capabilities) {
    const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has_keyboard && !keyboard) {
        keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(keyboard, &keyboard_listener, nullptr);
    } else if (!has_keyboard) {
        release_keyboard();
    }
    const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (has_pointer && !pointer) {
        pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(pointer, &pointer_listener, nullptr);
    } else if (!has_pointer) {
        release_pointer();
    }
}

void seat_name(void *, wl_seat *, const char *) {}

const wl_seat_listener seat_listener = {seat_capabilities, seat_name};

void wm_base_ping(void *, xdg_wm_base *base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener wm_base_listener = {wm_base_ping};

void shell_surface_configure(void *, xdg_surface *surface_, uint32_t serial) {
    xdg_surface_ack_configure(surface_, serial);
    configured = true;
}

const xdg_surface_listener shell_surface_listener = {shell_surface_configure};

// The size a configure asks for: a resizable window takes it at the next pump; a window of
// fixed size keeps its own, the size being a hint for it.
void toplevel_configure(void *, xdg_toplevel *, int32_t width, int32_t height, wl_array *) {
    configured_width = width;
    configured_height = height;
}

// The close box, or whatever the compositor offers in its place.
void toplevel_close(void *, xdg_toplevel *) {
    screen_exit = 1;
}

void toplevel_configure_bounds(void *, xdg_toplevel *, int32_t, int32_t) {}

void toplevel_wm_capabilities(void *, xdg_toplevel *, wl_array *) {}

const xdg_toplevel_listener toplevel_listener = {
    toplevel_configure, toplevel_close, toplevel_configure_bounds, toplevel_wm_capabilities};

// Server-side decorations or not, the window works the same: nothing to do.
void decoration_configure(void *, zxdg_toplevel_decoration_v1 *, uint32_t) {}

const zxdg_toplevel_decoration_v1_listener decoration_listener = {decoration_configure};

void buffer_release(void *data, wl_buffer *) {
    static_cast<Buffer *>(data)->busy = false;
}

const wl_buffer_listener buffer_listener = {buffer_release};

void frame_done(void *, wl_callback *callback, uint32_t) {
    wl_callback_destroy(callback);
    frame_callback = nullptr;
}

const wl_callback_listener frame_listener = {frame_done};

uint32_t lower(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

void registry_global(void *, wl_registry *registry_, uint32_t name, const char *interface,
                     uint32_t version) {
    auto bind = [&](const wl_interface *type, uint32_t wanted) {
        return wl_registry_bind(registry_, name, type, lower(version, wanted));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !compositor) {
        compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !shm) {
        shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !wm_base) {
        wm_base = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat, &seat_listener, nullptr);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
               !decoration_manager) {
        decoration_manager = static_cast<zxdg_decoration_manager_v1 *>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    }
}

void registry_global_remove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registry_listener = {registry_global, registry_global_remove};

// The two buffers in one anonymous memory file, which no other process can open by name, and the
// program's own pixel memory beside them.
bool create_buffers(int width, int height) {
    const size_t frame_bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    memory_file = memfd_create("orrelin-screen", MFD_CLOEXEC);
    if (memory_file < 0) return false;
    mapped_size = 2 * frame_bytes;
    if (ftruncate(memory_file, static_cast<off_t>(mapped_size)) != 0) return false;
    void *address = mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_SHARED, memory_file, 0);
    if (address == MAP_FAILED) return false;
    mapped = address;
    drawn_pixels = static_cast<uint32_t *>(std::calloc(frame_bytes / 4, sizeof(uint32_t)));
    if (!drawn_pixels) return false;
    wl_shm_pool *pool = wl_shm_create_pool(shm, memory_file, static_cast<int32_t>(mapped_size));
    for (int i = 0; i < 2; ++i) {
        Buffer *b = &buffers[i];
        b->pixels = reinterpret_cast<uint32_t *>(static_cast<char *>(mapped) + i * frame_bytes);
        b->buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * frame_bytes), width,
                                              height, width * 4, WL_SHM_FORMAT_XRGB8888);
        b->busy = false;
        wl_buffer_add_listener(b->buffer, &buffer_listener, b);
    }
    // The buffers keep the memory; the pool is only how they were cut from it.
    wl_shm_pool_destroy(pool);
    return true;
}

// Lets go of both buffers, the memory file and the program's pixels. The compositor may still
// read a buffer it holds; it is destroyed, never written again.
void release_buffers() {
    for (Buffer &b : buffers) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = {};
    }
    if (mapped) munmap(mapped, mapped_size);
    if (memory_file >= 0) close(memory_file);
    std::free(drawn_pixels);
    memory_file = -1;
    mapped = nullptr;
    mapped_size = 0;
    drawn_pixels = nullptr;
}

// A resizable window takes the size the compositor last asked for: new buffers of that size and
// new pixel memory, black, shown from the next present. Without them the screen describes no pixel
// memory, as after a failed open, until a later configure's buffers can be made.
void take_configured_size() {
    if (!resizable || !configured || configured_width <= 0 || configured_height <= 0) return;
    if (!screen_size_fits(configured_width, configured_height)) return;
    if (configured_width == screen_width && configured_height == screen_height && screen_pixels)
        return;
    screen_publish(nullptr, 0, 0);
    release_buffers();
    if (create_buffers(configured_width, configured_height)) {
        screen_publish(drawn_pixels, configured_width, configured_height);
    } else {
        release_buffers();
    }
}

// Shows buffer b and asks to hear when the compositor wants the next frame.
void commit(Buffer *b) {
    wl_surface_attach(surface, b->buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, screen_width, screen_height);
    if (frame_callback) wl_callback_destroy(frame_callback);
    frame_callback = wl_surface_frame(surface);
    wl_callback_add_listener(frame_callback, &frame_listener, nullptr);
    wl_surface_commit(surface);
    b->busy = true;
}

Buffer *free_buffer() {
    for (Buffer &b : buffers) {
        if (b.buffer && !b.busy) return &b;
    }
    return nullptr;
}

int wayland_close();

// libwayland's own messages would add lines to the one the program prints for a failure.
void quiet_log(const char *, va_list) {}

// The end of an open that found no usable compositor: nothing kept, and why.
int refuse(const char *why) {
    wayland_close();
    screen_wayland_refusal = why;
    return -1;
}

int wayland_open(int width, int height, const wchar_t *title) {
    wayland_close();
    if (!screen_size_fits(width, height)) return -3;
    wl_log_set_handler_client(quiet_log);
    display = wl_display_connect(nullptr);
    if (!display) return refuse("no compositor answers at WAYLAND_DISPLAY");
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    if (wl_display_roundtrip(display) == -1) return refuse("the compositor closed the connection");
    if (!compositor) return refuse("the compositor offers no wl_compositor");
    if (!shm) return refuse("the compositor offers no wl_shm");
    if (!wm_base) return refuse("the compositor offers no xdg_wm_base");
    keys_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);

    surface = wl_compositor_create_surface(compositor);
    shell_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(shell_surface, &shell_surface_listener, nullptr);
    toplevel = xdg_surface_get_toplevel(shell_surface);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, nullptr);
    const std::string utf8 = screen_title_utf8(screen_title_characters(title));
    xdg_toplevel_set_title(toplevel, utf8.c_str());
    xdg_toplevel_set_app_id(toplevel, "orrelin");
    // One size only, unless resizable: a tiling compositor floats such a window instead of
    // resizing it.
    resizable = screen_resizable != 0;
    if (!resizable) {
        xdg_toplevel_set_min_size(toplevel, width, height);
        xdg_toplevel_set_max_size(toplevel, width, height);
    }
    if (decoration_manager) {
        decoration =
            zxdg_decoration_manager_v1_get_toplevel_decoration(decoration_manager, toplevel);
        zxdg_toplevel_decoration_v1_add_listener(decoration, &decoration_listener, nullptr);
        zxdg_toplevel_decoration_v1_set_mode(decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    screen_exit = 0;
    wl_surface_commit(surface);
    if (!dispatch_until([] { return configured; }, configure_wait_ms)) return -2;

    if (!create_buffers(width, height)) return -3;
    screen_publish(drawn_pixels, width, height);
    drawing = true;
    // Shown: the first buffer, black, as the memory file starts.
    commit(&buffers[0]);
    dispatch_until([] { return frame_callback == nullptr; }, present_wait_ms);
    screen_finish_open();
    return 0;
}

int wayland_close() {
    screen_unpublish();
    if (!display) return 0;
    if (frame_callback) wl_callback_destroy(frame_callback);
    for (Buffer &b : buffers) {
        if (b.buffer) wl_buffer_destroy(b.buffer);
        b = {};
    }
    release_pointer();
    if (decoration) zxdg_toplevel_decoration_v1_destroy(decoration);
    if (toplevel) xdg_toplevel_destroy(toplevel);
    if (shell_surface) xdg_surface_destroy(shell_surface);
    if (surface) wl_surface_destroy(surface);
    release_keyboard();
    if (seat) {
        if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat);
        } else {
            wl_seat_destroy(seat);
        }
    }
    if (decoration_manager) zxdg_decoration_manager_v1_destroy(decoration_manager);
    if (wm_base) xdg_wm_base_destroy(wm_base);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    // The window goes before this returns, as on the other backends.
    if (!broken) flush(present_wait_ms);
    wl_display_disconnect(display);
    if (mapped) munmap(mapped, mapped_size);
    if (memory_file >= 0) close(memory_file);
    std::free(drawn_pixels);
    forget_keymap();
    xkb_context_unref(keys_context);
    display = nullptr;
    registry = nullptr;
    compositor = nullptr;
    shm = nullptr;
    wm_base = nullptr;
    seat = nullptr;
    decoration_manager = nullptr;
    surface = nullptr;
    shell_surface = nullptr;
    toplevel = nullptr;
    decoration = nullptr;
    frame_callback = nullptr;
    configured = false;
    resizable = false;
    drawing = false;
    configured_width = configured_height = 0;
    wheel_notches = 0;
    wheel_counted = false;
    wheel_distance = wheel_left_over = 0;
    broken = false;
    memory_file = -1;
    mapped = nullptr;
    mapped_size = 0;
    drawn_pixels = nullptr;
    keys_context = nullptr;
    return 0;
}

void wayland_pump() {
    // Without a window (closed, or an open that failed before it made one) nothing is the screen's.
    if (!display || !surface) return;
    dispatch(0);
    if (drawing) take_configured_size();
}

void wayland_present() {
    if (display && surface && screen_pixels && !broken) {
        // Paced by the compositor: the last frame's callback first, then a buffer it has let go.
        dispatch_until([] { return frame_callback == nullptr; }, present_wait_ms);
        if (dispatch_until([] { return free_buffer() != nullptr; }, present_wait_ms)) {
            Buffer *b = free_buffer();
            const size_t words = static_cast<size_t>(screen_width) * screen_height;
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(b->pixels, drawn_pixels, words * 4);
            } else {
                // wl_shm's formats are little-endian words.
                for (size_t i = 0; i < words; ++i)
                    b->pixels[i] = __builtin_bswap32(drawn_pixels[i]);
            }
            commit(b);
        }
    }
    wayland_pump();
}

void wayland_sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

const ScreenBackend screen_backend_wayland = {"wayland",    wayland_open,    wayland_close,
                                              wayland_pump, wayland_present, wayland_sleep};
