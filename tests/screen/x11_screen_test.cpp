// The X11 screen in this process, against its own Xvfb: key codes, the close request, the results
// of a failed open, and what an open and a close leave behind. XTest types as a second client.

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdlib.h>

#include <numeric>

#include "screen/screen.h"
#include "tests/screen/x_session.h"

namespace {

constexpr int width = FrameReference::width;
constexpr int height = FrameReference::height;

int count_windows(Display *d, Window w) {
    int count = 0;
    XClassHint hint = {};
    if (XGetClassHint(d, w, &hint)) {
        count += hint.res_name && std::strcmp(hint.res_name, "orrelin") == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) count += count_windows(d, children[i]);
        if (children) XFree(children);
    }
    return count;
}

class X11Screen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { XSetErrorHandler(ignore_x_error); }

    void start(const std::string &screen = "1280x1024x24") {
        ASSERT_TRUE(server_.start(screen)) << "Xvfb did not start";
        setenv("DISPLAY", server_.name().c_str(), 1);
        client_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(client_, nullptr);
    }

    void TearDown() override {
        screen_close();
        if (client_) XCloseDisplay(client_);
        client_ = nullptr;
    }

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

    void key(KeySym keysym, bool down) {
        XTestFakeKeyEvent(client_, XKeysymToKeycode(client_, keysym), down ? True : False,
                          CurrentTime);
        XFlush(client_);
    }

    int orrelin_windows() {
        XSync(client_, False);
        return count_windows(client_, DefaultRootWindow(client_));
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
    const KeyCase cases[] = {
        {XK_Escape, 27},  {XK_space, 32},     {XK_Left, 37},   {XK_Up, 38},     {XK_Right, 39},
        {XK_Down, 40},    {XK_a, 65},         {XK_z, 90},      {XK_0, 48},      {XK_9, 57},
        {XK_F1, 112},     {XK_F12, 123},      {XK_Return, 13}, {XK_Tab, 9},     {XK_BackSpace, 8},
        {XK_Shift_L, 16}, {XK_Control_L, 17}, {XK_Home, 36},   {XK_End, 35},    {XK_Prior, 33},
        {XK_Next, 34},    {XK_Insert, 45},    {XK_Delete, 46}, {XK_minus, 189}, {XK_KP_Add, 107},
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
    EXPECT_EQ(screen_keys[16], 1);
    EXPECT_EQ(screen_keys[65], 1);
    key(XK_a, false);
    key(XK_Shift_L, false);
    ASSERT_TRUE(pump_until([&] { return keys_down() == 0; }));
}

TEST_F(X11Screen, HeldKeyStaysDownThroughAutoRepeat) {
    start();
    ASSERT_EQ(screen_open(width, height, L"repeat"), 0);
    key(XK_space, true);
    ASSERT_TRUE(pump_until([] { return screen_keys[32] == 1; }));
    // Past the server's auto-repeat delay (660 ms), reading between pumps as the frame loop does.
    int seen_up = 0;
    for (auto until = Clock::now() + 1500ms; Clock::now() < until;) {
        screen_pump();
        seen_up += screen_keys[32] == 0;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(seen_up, 0);
    key(XK_space, false);
    EXPECT_TRUE(pump_until([] { return screen_keys[32] == 0; }));
}

TEST_F(X11Screen, CloseRequestOnlySetsTheFlag) {
    start();
    ASSERT_EQ(screen_open(width, height, L"close"), 0);
    Window window = 0;
    ASSERT_TRUE(pump_until(
        [&] { return (window = find_viewable(client_, DefaultRootWindow(client_))) != 0; }));
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(client_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(client_, "WM_DELETE_WINDOW", False));
    XSendEvent(client_, window, False, NoEventMask, &event);
    XFlush(client_);
    ASSERT_TRUE(pump_until([] { return screen_exit == 1; }));

    // The window stays, and presents still show what is drawn.
    EXPECT_EQ(find_viewable(client_, DefaultRootWindow(client_)), window);
    std::vector<uint32_t> orange(static_cast<size_t>(width) * height, 0xFF8000);
    std::copy(orange.begin(), orange.end(), screen_pixels);
    screen_present();
    EXPECT_EQ(differing_pixels(client_, window, orange), 0u);
    EXPECT_EQ(screen_exit, 1);
}

TEST_F(X11Screen, OpenResultsAndWhatOpenAndCloseLeave) {
    start();
    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(screen_open(width, height, L"no display"), -1);
    setenv("DISPLAY", server_.name().c_str(), 1);
    EXPECT_EQ(screen_open(0, height, L"no size"), -2);
    EXPECT_EQ(screen_open(width, 70000, L"taller than X can say"), -2);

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

TEST_F(X11Screen, TitleIsNamedInUtf8AndInLatin1) {
    start();
    ASSERT_EQ(screen_open(width, height, L"Orrelin \u00fc\u20ac\U0001F600"), 0);
    Window window = 0;
    ASSERT_TRUE(pump_until(
        [&] { return (window = find_viewable(client_, DefaultRootWindow(client_))) != 0; }));
    EXPECT_EQ(text_property(client_, window, "_NET_WM_NAME", "UTF8_STRING"),
              "Orrelin \xc3\xbc\xe2\x82\xac\xf0\x9f\x98\x80");
    // Latin-1 has the u-umlaut but neither the euro sign nor the face.
    EXPECT_EQ(text_property(client_, window, "WM_NAME", "STRING"), "Orrelin \xfc??");
}

TEST_F(X11Screen, RefusesAVisualThatWouldChangeTheColours) {
    start("1280x1024x16");
    screen_width = 7;
    screen_pixels = nullptr;
    screen_exit = 1;
    EXPECT_EQ(screen_open(width, height, L"16 bits"), -3);
    // The window was created, the pixel memory was not published.
    EXPECT_EQ(screen_exit, 0);
    EXPECT_EQ(screen_width, 7);
    EXPECT_EQ(screen_pixels, nullptr);
    EXPECT_EQ(screen_close(), 0);
}

} // namespace
