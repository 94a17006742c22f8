// The Wayland screen in the test's own process, under a headless sway of each test's own: the
// contract every backend keeps (screen_contract_test.cpp). The keys come from a virtual keyboard
// the test holds on a connection of its own, so keys stay down as long as a test wants; the focus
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

namespace {

// The evdev codes of the keys the contract presses, and of one the screen does not report.
constexpr uint32_t evdev_space = 57;
constexpr uint32_t evdev_left = 105;
constexpr uint32_t evdev_f13 = 183;

// The test's keyboard: a connection, its seat and a virtual keyboard with a US keymap.
struct Keyboard {
    wl_display *display = nullptr;
    wl_seat *seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *manager = nullptr;
    zwp_virtual_keyboard_v1 *keyboard = nullptr;
};

void registry_global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                     uint32_t) {
    auto *k = static_cast<Keyboard *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !k->seat) {
        k->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        k->manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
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
