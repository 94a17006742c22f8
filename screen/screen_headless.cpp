// The screen without a window: pixel memory on the heap, messages from a queue that tests fill.

#include "screen/screen_headless.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "screen/keys.h"
#include "screen/screen_backend.h"
#include "screen/screen.h"
#include "screen/screen_size.h"
#include "screen/screen_state.h"
#include "screen/system_keys.h"

namespace {

enum class MessageKind { key_down, key_up, close, focus_loss, pointer, button, wheel, resize };

struct Message {
    int pump_index;
    MessageKind kind;
    int vk; // for a pointer, wheel or resize message: x, steps or width
    int y;  // for a pointer or resize message: y or height
};

// The stand-ins for the window and its bitmap: what an open creates and a close releases. A
// failed open can leave the window without the bitmap, as a real window system does.
bool window = false;
bool resizable = false; // the window's user may resize it
uint32_t *bitmap = nullptr;

std::vector<Message> queue; // in the order queued; handled messages are erased
int fail_result = 0;
int close_bound = 0;
ScreenHeadlessPresent present_callback = nullptr;
void *present_user = nullptr;
int pump_count = 0;
int present_count = 0;
int sleep_count = 0;
// Whether the keyboard holds Alt, from the queued Alt messages: what a window system knows of the
// keyboard, which screen_keys, where Alt never goes down, does not say.
bool alt_held = false;

// A resizable window takes the size its user gives it: new pixel memory, black.
void resize(int width, int height) {
    if (!resizable || !bitmap || !screen_size_fits(width, height)) return;
    if (width == screen_width && height == screen_height) return;
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto *pixels = static_cast<uint32_t *>(std::calloc(words, sizeof(uint32_t)));
    if (!pixels) return; // the window system's resize stands, the drawing keeps its size
    std::free(bitmap);
    bitmap = pixels;
    screen_publish(bitmap, width, height);
}

void handle(const Message &message) {
    const int key = message.vk & 0x1FF;
    switch (message.kind) {
    case MessageKind::key_down:
        if (!screen_system_key(key, alt_held)) screen_keys[key] = 1;
        if (key == KEY_ALT) alt_held = true;
        break;
    case MessageKind::key_up:
        screen_keys[key] = 0;
        if (key == KEY_ALT) alt_held = false;
        break;
    case MessageKind::close:
        screen_exit = 1;
        break;
    case MessageKind::focus_loss:
        screen_release_keys();
        break;
    case MessageKind::pointer:
        screen_pointer_at(message.vk, message.y);
        break;
    case MessageKind::button:
        screen_pointer_button(message.vk != 0);
        break;
    case MessageKind::wheel:
        screen_pointer_wheel(message.vk);
        break;
    case MessageKind::resize:
        resize(message.vk, message.y);
        break;
    }
}

} // namespace

void screen_headless_reset() {
    queue.clear();
    fail_result = 0;
    close_bound = 0;
    present_callback = nullptr;
    present_user = nullptr;
    pump_count = 0;
    present_count = 0;
    sleep_count = 0;
    alt_held = false;
}

void screen_headless_queue_key(int pump_index, int vk, int down) {
    queue.push_back({pump_index, down ? MessageKind::key_down : MessageKind::key_up, vk, 0});
}

void screen_headless_queue_close(int pump_index) {
    queue.push_back({pump_index, MessageKind::close, 0, 0});
}

void screen_headless_queue_focus_loss(int pump_index) {
    queue.push_back({pump_index, MessageKind::focus_loss, 0, 0});
}

void screen_headless_queue_pointer(int pump_index, int x, int y) {
    queue.push_back({pump_index, MessageKind::pointer, x, y});
}

void screen_headless_queue_button(int pump_index, int down) {
    queue.push_back({pump_index, MessageKind::button, down, 0});
}

void screen_headless_queue_wheel(int pump_index, int steps) {
    queue.push_back({pump_index, MessageKind::wheel, steps, 0});
}

void screen_headless_queue_resize(int pump_index, int width, int height) {
    queue.push_back({pump_index, MessageKind::resize, width, height});
}

void screen_headless_fail_open(int result) {
    fail_result = result;
}

void screen_headless_close_after(int presents) {
    close_bound = presents;
}

void screen_headless_on_present(ScreenHeadlessPresent callback, void *user) {
    present_callback = callback;
    present_user = user;
}

int screen_headless_pumps() {
    return pump_count;
}

int screen_headless_presents() {
    return present_count;
}

int screen_headless_sleeps() {
    return sleep_count;
}

int screen_headless_windows() {
    return window ? 1 : 0;
}

namespace {

int headless_close();

int headless_open(int width, int height, const wchar_t *title) {
    (void)title;
    headless_close();
    // The sizes every backend refuses, before any window system would be asked.
    if (!screen_size_fits(width, height)) return -3;
    // Failing like a real window system: no display, no window, or a window without its image.
    if (fail_result == -1) return -1;
    if (fail_result == -2) return -2;
    window = true;
    resizable = screen_resizable != 0;
    screen_exit = 0;
    if (fail_result != 0) return -3;
    const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
    bitmap = static_cast<uint32_t *>(std::calloc(words, sizeof(uint32_t)));
    if (!bitmap) return -3;
    screen_publish(bitmap, width, height);
    screen_finish_open();
    return 0;
}

int headless_close() {
    std::free(bitmap);
    bitmap = nullptr;
    window = false;
    resizable = false;
    screen_unpublish();
    return 0;
}

void headless_pump() {
    // Without a window there is nothing to take messages for: they wait for the next open.
    if (!window) return;
    int index = pump_count++;
    size_t kept = 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].pump_index <= index) {
            handle(queue[i]);
        } else {
            queue[kept++] = queue[i];
        }
    }
    queue.resize(kept);
}

void headless_present() {
    if (!window) return;
    int index = ++present_count;
    if (present_callback && bitmap) present_callback(index, bitmap, present_user);
    if (close_bound != 0 && index == close_bound)
        queue.push_back({pump_count, MessageKind::close, 0, 0});
    headless_pump();
}

void headless_sleep(int milliseconds) {
    ++sleep_count;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

const ScreenBackend screen_backend_headless = {"headless",    headless_open,    headless_close,
                                               headless_pump, headless_present, headless_sleep};
