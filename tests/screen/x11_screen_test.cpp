// The X11 screen in this process, against its own Xvfb: key codes, the close request, the focus,
// the results of a failed open, and what an open and a close leave behind. XTest types as a
// second client. The contract tests' hooks are here too.

#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <numeric>

#include "screen/keys.h"
#include "screen/screen.h"
#include "tests/screen/screen_contract.h"
#include "tests/screen/x_session.h"

using namespace orrelin;

namespace {

// Pumps the screen until done() holds; false after the timeout.
template <typename Done> bool pump_until(Done done) {
    auto deadline = Clock::now() + frame_timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        screen_pump();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A shown top-level window of the client's own, which can take the focus; 0 if it never shows.
Window show_other_window(Display *client) {
    Window other = XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 32, 32, 0, 0, 0);
    XMapRaised(client, other);
    for (auto deadline = Clock::now() + frame_timeout; Clock::now() < deadline;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(client, other, &attributes) && attributes.map_state == IsViewable)
            return other;
        std::this_thread::sleep_for(1ms);
    }
    return 0;
}

// The contract tests' session: an Xvfb of its own per test, and a second client that types
// through XTEST and takes the focus with a window of its own, as a user switching windows does.
struct ContractSession {
    XServer server;
    Display *client = nullptr;
    Window other = 0;
};
ContractSession *contract = nullptr;

} // namespace

bool screen_contract_prepare() {
    XSetErrorHandler(x_ignore_error);
    contract = new ContractSession;
    if (!contract->server.start("1280x1024x24")) return false;
    setenv("DISPLAY", contract->server.name().c_str(), 1);
    setenv("ORRELIN_SCREEN", "x11", 1); // the build holds Wayland too
    contract->client = XOpenDisplay(contract->server.name().c_str());
    return contract->client != nullptr;
}

void screen_contract_finish() {
    if (contract->client) XCloseDisplay(contract->client);
    delete contract;
    contract = nullptr;
}

void screen_contract_key(int vk, bool down) {
    const KeySym keysym = vk == KEY_LEFT ? XK_Left : vk == KEY_SPACE ? XK_space : NoSymbol;
    EXPECT_TRUE(x_fake_key(contract->client, keysym, down)) << vk;
}

namespace {

Window contract_window() {
    return x_find_by_class(contract->client, DefaultRootWindow(contract->client), "orrelin");
}

} // namespace

void screen_contract_pointer(int x, int y) {
    x_fake_pointer(contract->client, contract_window(), x, y);
}

void screen_contract_button(bool down) {
    x_fake_button(contract->client, 1, down);
}

void screen_contract_wheel(int steps) {
    x_fake_wheel(contract->client, steps);
}

void screen_contract_resize(int width, int height) {
    XResizeWindow(contract->client, contract_window(), static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(contract->client, False);
}

void screen_contract_take_focus() {
    if (!contract->other) contract->other = show_other_window(contract->client);
    ASSERT_NE(contract->other, 0u);
    XSetInputFocus(contract->client, contract->other, RevertToParent, CurrentTime);
    XSync(contract->client, False);
}

bool screen_contract_pump_until(const std::function<bool()> &done) {
    return pump_until(done);
}

int screen_contract_windows() {
    XSync(contract->client, False);
    return x_count_by_class(contract->client, DefaultRootWindow(contract->client), "orrelin");
}

namespace {

constexpr int width = FrameReference::width;
constexpr int height = FrameReference::height;

// The files this process holds open: a display connection is one of them.
int open_files() {
    int count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

class X11Screen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { XSetErrorHandler(x_ignore_error); }

    void start(const std::string &screen = "1280x1024x24") {
        ASSERT_TRUE(server_.start(screen)) << "Xvfb did not start";
        connect();
    }

    // A screen whose default visual has depth 32; false when no such server is installed.
    bool start_depth_32() {
        if (std::string(ORRELIN_XTIGERVNC).empty()) return false;
        EXPECT_TRUE(server_.start_depth_32("1280x1024")) << "Xtigervnc did not start";
        connect();
        return client_ != nullptr;
    }

    void connect() {
        setenv("DISPLAY", server_.name().c_str(), 1);
        setenv("ORRELIN_SCREEN", "x11", 1); // the build holds Wayland too
        client_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(client_, nullptr);
    }

    void TearDown() override {
        screen_close();
        if (client_) XCloseDisplay(client_);
        client_ = nullptr;
    }

    void key(KeySym keysym, bool down) {
        EXPECT_TRUE(x_fake_key(client_, keysym, down)) << XKeysymToString(keysym);
    }

    Window viewable_window() {
        return x_find_by_class(client_, DefaultRootWindow(client_), "orrelin");
    }

    int orrelin_windows() {
        XSync(client_, False);
        return x_count_by_class(client_, DefaultRootWindow(client_), "orrelin");
    }

    XServer server_;
    Display *client_ = nullptr;
};

int keys_down() {
    return std::accumulate(std::begin(screen_keys), std::end(screen_keys), 0);
}

struct KeyCase {
    KeySym keysym;
    int vk;
};

TEST_F(X11Screen, KeysSetTheirWindowsVirtualKeyCodes) {
    start();
    ASSERT_EQ(screen_open(width, height, L"keys"), 0);
    // Keys typed before the window is shown go to whatever has the focus then, and the focus
    // changes that showing it brings would release them again.
    ASSERT_TRUE(pump_until([&] { return viewable_window() != 0; }));
    // The keys the demo reads, and a few of each kind: the whole table is in x11_keys_test.
    const KeyCase cases[] = {
        {XK_Escape, KEY_ESCAPE},
        {XK_space, KEY_SPACE},
        {XK_Left, KEY_LEFT},
        {XK_Up, KEY_UP},
        {XK_Right, KEY_RIGHT},
        {XK_Down, KEY_DOWN},
        {XK_a, KEY_A},
        {XK_z, KEY_A + 25},
        {XK_0, KEY_0},
        {XK_9, KEY_0 + 9},
        {XK_F1, KEY_F1},
        {XK_F12, KEY_F1 + 11},
        {XK_Return, KEY_RETURN},
        {XK_Tab, KEY_TAB},
        {XK_BackSpace, KEY_BACKSPACE},
        {XK_Shift_L, KEY_SHIFT},
        {XK_Control_L, KEY_CONTROL},
        {XK_Home, KEY_HOME},
        {XK_End, KEY_END},
        {XK_Prior, KEY_PAGE_UP},
        {XK_Next, KEY_PAGE_DOWN},
        {XK_Insert, KEY_INSERT},
        {XK_Delete, KEY_DELETE},
        {XK_minus, KEY_MINUS},
        {XK_KP_Add, KEY_NUMPAD_ADD},
        // Num Lock is off: the keypad's 1 is End.
        {XK_KP_End, KEY_END},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(XKeysymToString(c.keysym));
        key(c.keysym, true);
        ASSERT_TRUE(pump_until([&] { return keys_down() != 0; }));
        EXPECT_EQ(screen_keys[c.vk], 1);
        EXPECT_EQ(keys_down(), 1);
        key(c.keysym, false);
        ASSERT_TRUE(pump_until([&] { return keys_down() == 0; }));
    }
    // The code does not depend on Shift: Shift+A is still A.
    key(XK_Shift_L, true);
    key(XK_a, true);
    ASSERT_TRUE(pump_until([&] { return keys_down() == 2; }));
    EXPECT_EQ(screen_keys[KEY_SHIFT], 1);
    EXPECT_EQ(screen_keys[KEY_A], 1);
    key(XK_a, false);
    key(XK_Shift_L, false);
    ASSERT_TRUE(pump_until([&] { return keys_down() == 0; }));
}

// With Num Lock on, the keypad gives its digits instead of the editing keys it doubles as.
TEST_F(X11Screen, NumLockTurnsTheKeypadIntoDigits) {
    start();
    ASSERT_EQ(screen_open(width, height, L"num lock"), 0);
    // Keys typed before the window is shown go to whatever has the focus then, and the focus
    // changes that showing it brings would release them again.
    ASSERT_TRUE(pump_until([&] { return viewable_window() != 0; }));
    // Num Lock is a key of its own, and a press and release turn its lock on.
    key(XK_Num_Lock, true);
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_NUM_LOCK] == 1; }));
    key(XK_Num_Lock, false);
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_NUM_LOCK] == 0; }));
    key(XK_KP_End, true);
    ASSERT_TRUE(pump_until([] { return keys_down() != 0; }));
    EXPECT_EQ(screen_keys[KEY_NUMPAD_0 + 1], 1);
    EXPECT_EQ(keys_down(), 1);
    key(XK_KP_End, false);
    ASSERT_TRUE(pump_until([] { return keys_down() == 0; }));
}

TEST_F(X11Screen, HeldKeyStaysDownThroughAutoRepeat) {
    start();
    ASSERT_EQ(screen_open(width, height, L"repeat"), 0);
    ASSERT_TRUE(pump_until([&] { return viewable_window() != 0; })); // as in the key tests
    key(XK_space, true);
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_SPACE] == 1; }));
    // Past the server's auto-repeat delay (660 ms), reading between pumps as the frame loop does.
    int seen_up = 0;
    for (auto until = Clock::now() + 1500ms; Clock::now() < until;) {
        screen_pump();
        seen_up += screen_keys[KEY_SPACE] == 0;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(seen_up, 0);
    key(XK_space, false);
    EXPECT_TRUE(pump_until([] { return screen_keys[KEY_SPACE] == 0; }));
}

// The presses Windows sends as system keys leave the table alone here too: a press with Alt held,
// Alt itself and F10. A release always clears its key, Alt or not. Events arrive in order, so a
// key's release seen by the screen shows that the presses before it were handled.
TEST_F(X11Screen, AltAndF10PressesLeaveTheKeysAndReleasesAlwaysClear) {
    start();
    ASSERT_EQ(screen_open(width, height, L"system keys"), 0);
    ASSERT_TRUE(pump_until([&] { return viewable_window() != 0; })); // as in the key tests
    key(XK_a, true);
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_A] == 1; }));
    key(XK_Alt_L, true);
    key(XK_space, true);
    key(XK_F10, true);
    key(XK_a, false); // with Alt held: cleared all the same
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_A] == 0; }));
    EXPECT_EQ(keys_down(), 0) << "Alt, Alt+Space or F10 went down";
    key(XK_space, false);
    key(XK_Alt_L, false);

    // F10 without Alt, too; Space once Alt is up is Space again.
    key(XK_space, true);
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_SPACE] == 1; }));
    key(XK_F10, false);
    key(XK_F10, true);
    key(XK_Alt_L, true);
    key(XK_space, false); // let go while Alt is held
    ASSERT_TRUE(pump_until([] { return screen_keys[KEY_SPACE] == 0; }));
    EXPECT_EQ(keys_down(), 0) << "F10 or Alt went down";
    key(XK_Alt_L, false);
    key(XK_F10, false);
}

TEST_F(X11Screen, CloseRequestOnlySetsTheFlag) {
    start();
    ASSERT_EQ(screen_open(width, height, L"close"), 0);
    Window window = 0;
    ASSERT_TRUE(pump_until([&] { return (window = viewable_window()) != 0; }));
    ASSERT_TRUE(x_send_delete_window(client_, window));
    ASSERT_TRUE(pump_until([] { return screen_exit == 1; }));

    // The window stays, and presents still show what is drawn.
    EXPECT_EQ(viewable_window(), window);
    std::vector<uint32_t> orange(static_cast<size_t>(width) * height, 0xFF8000);
    std::copy(orange.begin(), orange.end(), screen_pixels);
    screen_present();
    EXPECT_EQ(differing_pixels(client_, window, orange), 0u);
    EXPECT_EQ(screen_exit, 1);
}

// The keyboard leaves the window when another window takes the focus or another client grabs the
// keyboard (as a window manager does for its own shortcuts): the keys held go up, and keys typed
// meanwhile go elsewhere. Once the keyboard is back, keys act again.
TEST_F(X11Screen, KeysTypedWhileTheKeyboardIsElsewhereNeverArrive) {
    start();
    ASSERT_EQ(screen_open(width, height, L"focus"), 0);
    Window window = 0;
    ASSERT_TRUE(pump_until([&] { return (window = viewable_window()) != 0; }));
    const Window other = show_other_window(client_);
    ASSERT_NE(other, 0u);
    const struct {
        const char *what;
        bool grab; // else the focus moves to the other window
    } ways[] = {{"another window takes the focus", false},
                {"another client grabs the keyboard", true}};
    for (const auto &w : ways) {
        SCOPED_TRACE(w.what);
        key(XK_Left, true);
        ASSERT_TRUE(pump_until([] { return screen_keys[KEY_LEFT] == 1; }));
        if (w.grab) {
            ASSERT_EQ(XGrabKeyboard(client_, DefaultRootWindow(client_), False, GrabModeAsync,
                                    GrabModeAsync, CurrentTime),
                      GrabSuccess);
        } else {
            XSetInputFocus(client_, other, RevertToParent, CurrentTime);
        }
        XSync(client_, False);
        ASSERT_TRUE(pump_until([] { return keys_down() == 0; }));

        // Space held while the keyboard is away never goes down here.
        key(XK_space, true);
        for (auto until = Clock::now() + 300ms; Clock::now() < until;) {
            screen_pump();
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(keys_down(), 0);
        key(XK_space, false);
        key(XK_Left, false);

        if (w.grab) {
            XUngrabKeyboard(client_, CurrentTime);
        } else {
            XSetInputFocus(client_, window, RevertToParent, CurrentTime);
        }
        XSync(client_, False);
        key(XK_Up, true);
        EXPECT_TRUE(pump_until([] { return screen_keys[KEY_UP] == 1; }));
        key(XK_Up, false);
        EXPECT_TRUE(pump_until([] { return keys_down() == 0; }));
    }
}

TEST_F(X11Screen, OpenResultsAndWhatOpenAndCloseLeave) {
    start();
    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(screen_open(width, height, L"no display"), -1);
    setenv("DISPLAY", server_.name().c_str(), 1);

    // A key already down while the window opens reads as up.
    key(XK_Escape, true);
    XSync(client_, False);
    ASSERT_EQ(screen_open(width, height, L"first"), 0);
    EXPECT_EQ(keys_down(), 0);
    EXPECT_EQ(screen_exit, 0);
    EXPECT_EQ(screen_width, width);
    EXPECT_EQ(screen_height, height);
    EXPECT_EQ(screen_pitch, width * 4);
    std::fill(screen_pixels, screen_pixels + width * height, 0x123456u);
    screen_present();
    key(XK_Escape, false);

    // An open first closes the earlier window; its pixels start black.
    ASSERT_EQ(screen_open(width, height, L"second"), 0);
    EXPECT_EQ(std::count(screen_pixels, screen_pixels + width * height, 0u), width * height);
    EXPECT_EQ(orrelin_windows(), 1);
    EXPECT_EQ(screen_close(), 0);
    EXPECT_EQ(orrelin_windows(), 0);
    EXPECT_EQ(screen_close(), 0);
}

// A size no backend opens: -3 once the earlier window is closed, before the display is opened,
// so nothing is left open, not even the connection, and the close flag stays.
TEST_F(X11Screen, RefusedSizesOpenNothing) {
    start();
    const struct {
        int width, height;
    } cases[] = {{0, height}, {width, 0},     {-1, height},   {INT_MIN, INT_MIN}, {32768, 1},
                 {1, 32768},  {width, 70000}, {32767, 16385}, {INT_MAX, INT_MAX}};
    const int files_before = open_files();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ASSERT_EQ(screen_open(width, height, L"earlier"), 0);
        screen_exit = 1;
        EXPECT_EQ(screen_open(c.width, c.height, L"refused"), -3);
        EXPECT_EQ(orrelin_windows(), 0);
        EXPECT_EQ(open_files(), files_before);
        EXPECT_EQ(screen_exit, 1);
        EXPECT_EQ(screen_width, 0);
        EXPECT_EQ(screen_height, 0);
        EXPECT_EQ(screen_pitch, 0);
        EXPECT_EQ(screen_pixels, nullptr);
        EXPECT_EQ(screen_close(), 0);
    }
    // The size comes first: refused even where no display could be opened.
    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(screen_open(0, 0, L"no size, no display"), -3);
    EXPECT_EQ(open_files(), files_before);
}

TEST_F(X11Screen, TitleIsNamedInUtf8AndInLatin1) {
    start();
    ASSERT_EQ(screen_open(width, height, L"Orrelin \u00fc\u20ac\U0001F600"), 0);
    Window window = 0;
    ASSERT_TRUE(pump_until([&] { return (window = viewable_window()) != 0; }));
    // The encodings themselves are tested in title_text_test; here, that each name gets its own.
    const std::string utf8 = "Orrelin \xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(x_text_property(client_, window, "_NET_WM_NAME", "UTF8_STRING"), utf8);
    EXPECT_EQ(x_text_property(client_, window, "_NET_WM_ICON_NAME", "UTF8_STRING"), utf8);
    // Latin-1 has the u-umlaut but neither the euro sign nor the face.
    EXPECT_EQ(x_text_property(client_, window, "WM_NAME", "STRING"), "Orrelin \xfc??");
    EXPECT_EQ(x_text_property(client_, window, "WM_ICON_NAME", "STRING"), "Orrelin \xfc??");
}

// Where the default visual has depth 32 its top byte is alpha, which the program leaves 0: the
// window shows every word with that byte at 0xFF, opaque, and the pixel memory keeps the words
// as drawn.
TEST_F(X11Screen, Depth32VisualShowsOpaquePixels) {
    if (!start_depth_32()) GTEST_SKIP() << "Xtigervnc is not installed";
    ASSERT_EQ(DefaultDepth(client_, DefaultScreen(client_)), 32);
    ASSERT_EQ(screen_open(width, height, L"depth 32"), 0);
    Window window = 0;
    ASSERT_TRUE(pump_until([&] { return (window = viewable_window()) != 0; }));
    std::vector<uint32_t> drawn(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < drawn.size(); ++i)
        drawn[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    drawn[0] = 0;
    drawn[1] = 0xFFFFFF;
    std::copy(drawn.begin(), drawn.end(), screen_pixels);
    screen_present();

    XImage *image = XGetImage(client_, window, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    size_t wrong = 0, first = drawn.size();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (XGetPixel(image, x, y) == (drawn[i] | 0xFF000000ul)) continue;
            if (wrong++ == 0) first = i;
        }
    }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0u) << "first at pixel " << first;
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), screen_pixels));
}

TEST_F(X11Screen, RefusesAVisualThatWouldChangeTheColours) {
    start("1280x1024x16");
    screen_exit = 1;
    EXPECT_EQ(screen_open(width, height, L"16 bits"), -3);
    // The window was created and stays to the next close; the pixel memory was not published,
    // and presents have nothing to show.
    EXPECT_EQ(screen_exit, 0);
    EXPECT_EQ(orrelin_windows(), 1);
    EXPECT_EQ(screen_width, 0);
    EXPECT_EQ(screen_pixels, nullptr);
    screen_present();
    EXPECT_EQ(screen_close(), 0);
    EXPECT_EQ(orrelin_windows(), 0);
}

} // namespace
