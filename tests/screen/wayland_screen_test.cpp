// The Wayland screen in the test's own process, under a headless sway of each test's own: the
// contract every backend keeps (screen_contract_test.cpp). The keys come from a virtual keyboard
// the test holds on a connection of its own, so keys stay down as long as a test wants, and the
// pointer from a virtual pointer on the same connection; the window sits at the output's top-left
// corner without a border (the session's configuration), tiled or floating; the focus
// goes to another workspace; the windows are counted in sway's tree.

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/keys.h"
#include "screen/screen.h"
#include "tests/screen/screen_contract.h"
#include "tests/screen/sway_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// The evdev codes of the keys the contract presses, and of one the screen does not report.
constexpr uint32_t evdev_space = 57;
constexpr uint32_t evdev_left = 105;
constexpr uint32_t evdev_f13 = 183;
// The evdev code of the left button (linux/input-event-codes.h, whose key names would clash with
// the screen's).
constexpr uint32_t evdev_button_left = 0x110;

// The test's keyboard: a connection, its seat and a virtual keyboard with a US keymap.
struct Keyboard {
    wl_display *display = nullptr;
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *manager = nullptr;
    zwp_virtual_keyboard_v1 *keyboard = nullptr;
    zwlr_virtual_pointer_manager_v1 *pointer_manager = nullptr;
    zwlr_virtual_pointer_v1 *pointer = nullptr;
    uint32_t time = 0; // the events' clock, in milliseconds, one step an event
};

// The output the session makes, over which absolute pointer moves are given.
constexpr uint32_t output_width = 1280;
constexpr uint32_t output_height = 1024;

void registry_global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                     uint32_t) {
    auto *k = static_cast<Keyboard *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !k->seat) {
        k->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        k->manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        k->pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void registry_global_remove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registry_listener = {registry_global, registry_global_remove};

// Hands the compositor a US keymap in an anonymous memory file.
bool send_keymap(zwp_virtual_keyboard_v1 *keyboard) {
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap *keymap =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char *text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text) {
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("orrelin-test-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                           static_cast<uint32_t>(size));
            sent = true;
        }
        if (fd >= 0) close(fd);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

struct ContractSession {
    SwaySession sway;
    Keyboard keys;
};
ContractSession *contract = nullptr;

void key_event(uint32_t code, bool down) {
    zwp_virtual_keyboard_v1_key(contract->keys.keyboard, 0, code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_roundtrip(contract->keys.display);
}

} // namespace

bool screen_contract_prepare() {
    contract = new ContractSession;
    if (!contract->sway.start()) {
        // Skipped, not failed: the test body does not run, the teardown does.
        [] { GTEST_SKIP() << "no headless sway: " << contract->sway.why(); }();
        return true;
    }
    for (const std::string &variable : contract->sway.client_environment()) {
        const size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
    setenv("ORRELIN_SCREEN", "wayland", 1);
    Keyboard *k = &contract->keys;
    k->display = wl_display_connect(nullptr);
    if (!k->display) return false;
    wl_registry *registry = wl_display_get_registry(k->display);
    wl_registry_add_listener(registry, &registry_listener, k);
    wl_display_roundtrip(k->display);
    wl_registry_destroy(registry);
    if (!k->seat || !k->manager) return false;
    k->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(k->manager, k->seat);
    if (!send_keymap(k->keyboard)) return false;
    if (!k->pointer_manager) return false;
    k->pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(k->pointer_manager, k->seat);
    // The first key makes this the seat's keyboard; with no window open yet it reaches none.
    key_event(evdev_f13, true);
    key_event(evdev_f13, false);
    return true;
}

void screen_contract_finish() {
    // The next test's compositor starts from the test's own environment.
    for (const char *variable :
         {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "SWAYSOCK", "ORRELIN_SCREEN"})
        unsetenv(variable);
    if (!contract->keys.display) {
        delete contract;
        contract = nullptr;
        return;
    }
    Keyboard *k = &contract->keys;
    if (k->keyboard) zwp_virtual_keyboard_v1_destroy(k->keyboard);
    if (k->pointer) zwlr_virtual_pointer_v1_destroy(k->pointer);
    if (k->pointer_manager) zwlr_virtual_pointer_manager_v1_destroy(k->pointer_manager);
    if (k->manager) zwp_virtual_keyboard_manager_v1_destroy(k->manager);
    if (k->seat) wl_seat_destroy(k->seat);
    if (k->display) wl_display_disconnect(k->display);
    delete contract;
    contract = nullptr;
}

void screen_contract_key(int vk, bool down) {
    const uint32_t code = vk == KEY_LEFT ? evdev_left : vk == KEY_SPACE ? evdev_space : 0;
    ASSERT_NE(code, 0u) << vk;
    key_event(code, down);
}

namespace {

// Ends a group of pointer events and waits until the compositor has taken them.
void pointer_frame() {
    zwlr_virtual_pointer_v1_frame(contract->keys.pointer);
    wl_display_roundtrip(contract->keys.display);
}

} // namespace

void screen_contract_pointer(int x, int y) {
    Keyboard *k = &contract->keys;
    zwlr_virtual_pointer_v1_motion_absolute(k->pointer, ++k->time, static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(y), output_width, output_height);
    pointer_frame();
}

void screen_contract_button(bool down) {
    Keyboard *k = &contract->keys;
    zwlr_virtual_pointer_v1_button(k->pointer, ++k->time, evdev_button_left,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED
                                        : WL_POINTER_BUTTON_STATE_RELEASED);
    pointer_frame();
}

void screen_contract_wheel(int steps) {
    // One notch a frame, as a wheel sends them; vertical scrolling grows toward the user.
    Keyboard *k = &contract->keys;
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) {
        const int notch = steps > 0 ? -1 : 1;
        zwlr_virtual_pointer_v1_axis_source(k->pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(k->pointer, ++k->time,
                                              WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(15 * notch), notch);
        pointer_frame();
    }
}

void screen_contract_resize(int width, int height) {
    // Floating, so that the size is the one asked for and not the tile's.
    EXPECT_TRUE(
        contract->sway.command({"[app_id=\"orrelin\"]", "floating", "enable,", "resize", "set",
                                "width", std::to_string(width), "px", "height",
                                std::to_string(height), "px,", "move", "position", "0", "0"}));
}

void screen_contract_take_focus() {
    EXPECT_TRUE(contract->sway.command({"workspace", "2"}));
}

bool screen_contract_pump_until(const std::function<bool()> &done) {
    const auto deadline = Clock::now() + frame_timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        screen_pump();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

int screen_contract_windows() {
    // The compositor hears of a closed connection on its own time.
    std::this_thread::sleep_for(100ms);
    const std::string tree = contract->sway.tree();
    int count = 0;
    for (size_t at = tree.find("\"app_id\": \"orrelin\""); at != std::string::npos;
         at = tree.find("\"app_id\": \"orrelin\"", at + 1)) {
        ++count;
    }
    return count;
}
