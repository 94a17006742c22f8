// The demo as a user runs it, on a real X server: its window, its pixels, its keys and the ways it
// ends. Each test starts its own Xvfb (on a free display), the built orrelin, and talks to them
// as a second X client; every process it starts is ended by its pid.

#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "demo/viewer.h"
#include "model/model.h"
#include "raster/device.h"
#include "tests/screen/x_session.h"
#include "tools/frame.h"

using namespace orrelin;

namespace {

bool contains(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

struct Segment {
    unsigned perms;
    unsigned long size;
    int attached;
};

// System V shared-memory segments created by a process, as the kernel lists them.
std::vector<Segment> segments_of(pid_t pid) {
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line);
    std::vector<Segment> out;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, cpid = 0, lpid = 0;
        unsigned perms = 0;
        unsigned long size = 0;
        int attached = 0;
        fields >> key >> id >> std::oct >> perms >> std::dec >> size >> cpid >> lpid >> attached;
        if (cpid == pid) out.push_back({perms, size, attached});
    }
    return out;
}

class DemoOnX : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { XSetErrorHandler(x_ignore_error); }

    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
        demo_.kill();
        wm_.kill();
        if (!wm_home_.empty()) std::filesystem::remove_all(wm_home_);
    }

    // Starts the X server, optionally a window manager, and the demo; finds the demo's window.
    void start(const std::string &screen, const std::vector<std::string> &server_args = {},
               bool with_wm = false) {
        ASSERT_TRUE(server_.start(screen, server_args)) << "Xvfb did not start";
        start_demo(with_wm);
    }

    void start_demo(bool with_wm) {
        display_ = XOpenDisplay(server_.name().c_str());
        ASSERT_NE(display_, nullptr);
        if (with_wm) start_window_manager();
        ASSERT_TRUE(demo_.start(demo_args_, environment({"DISPLAY=" + server_.name()})));
        auto deadline = Clock::now() + start_timeout;
        while (!window_ && Clock::now() < deadline) {
            window_ = x_find_by_class(display_, DefaultRootWindow(display_), "orrelin");
            if (!window_) std::this_thread::sleep_for(20ms);
            ASSERT_FALSE(demo_.wait_exit(0s).has_value())
                << "the demo ended before showing its window";
        }
        ASSERT_NE(window_, 0u) << "no viewable orrelin window";
    }

    // openbox, ready once it runs its start-up command.
    void start_window_manager() {
        auto home = std::filesystem::temp_directory_path() /
                    ("orrelin-wm-" + std::to_string(getpid()) + "-" + server_.name().substr(1));
        std::filesystem::create_directories(home);
        wm_home_ = home;
        auto ready = home / "ready";
        ASSERT_TRUE(
            wm_.start({ORRELIN_OPENBOX, "--sm-disable", "--startup", "touch " + ready.string()},
                      environment({"DISPLAY=" + server_.name(), "HOME=" + home.string(),
                                   "XDG_CONFIG_HOME=" + (home / "config").string()}),
                      -1, true));
        auto deadline = Clock::now() + start_timeout;
        while (!std::filesystem::exists(ready) && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(std::filesystem::exists(ready)) << "openbox did not start";
    }

    // Waits until the window shows exactly the expected frame.
    void expect_frame(const std::vector<uint32_t> &expected, const char *what) {
        auto deadline = Clock::now() + frame_timeout;
        size_t differing = 0;
        while ((differing = differing_pixels(display_, window_, expected)) != 0 &&
               Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(differing, 0u) << what << ": pixels differing from the core's rendering";
    }

    std::vector<uint32_t> capture() {
        XPixels shown;
        x_capture(display_, window_, FrameReference::width, FrameReference::height, &shown);
        return shown.words;
    }

    void key(KeySym keysym, bool down) {
        EXPECT_TRUE(x_fake_key(display_, keysym, down)) << XKeysymToString(keysym);
    }

    // Presses Space and holds it until the window shows the expected frame (so a frame has seen it
    // however slow the frames are), then lets it go long enough for a frame to see it up.
    void tap_space(const std::vector<uint32_t> &expected, const char *what) {
        key(XK_space, true);
        std::this_thread::sleep_for(100ms);
        expect_frame(expected, what);
        key(XK_space, false);
        std::this_thread::sleep_for(300ms);
    }

    void expect_exit(int status, const char *what) {
        auto result = demo_.wait_exit(exit_timeout);
        ASSERT_TRUE(result.has_value()) << what << ": the demo is still running";
        EXPECT_EQ(*result, status) << what;
    }

    // Members end in reverse order: the demo before the window manager before the server.
    XServer server_;
    Process wm_;
    std::filesystem::path wm_home_; // its home and configuration folder, removed after it ends
    Process demo_;
    std::vector<std::string> demo_args_ = {ORRELIN_DEMO, "ignored-argument"};
    Display *display_ = nullptr;
    Window window_ = 0;
    FrameReference reference_;
};

TEST_F(DemoOnX, WindowHasItsTitleClassSizeAndPlace) {
    start("1280x1024x24");
    EXPECT_EQ(x_text_property(display_, window_, "WM_NAME", "STRING"), "Orrelin v1.0");
    EXPECT_EQ(x_text_property(display_, window_, "_NET_WM_NAME", "UTF8_STRING"), "Orrelin v1.0");
    XClassHint hint = {};
    ASSERT_TRUE(XGetClassHint(display_, window_, &hint));
    EXPECT_STREQ(hint.res_name, "orrelin");
    EXPECT_STREQ(hint.res_class, "Orrelin");
    XFree(hint.res_name);
    XFree(hint.res_class);

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display_, window_, &a));
    EXPECT_EQ(a.width, 960);
    EXPECT_EQ(a.height, 720);
    // No window manager: the client area itself is centred.
    EXPECT_EQ(a.x, (1280 - 960) / 2);
    EXPECT_EQ(a.y, (1024 - 720) / 2);

    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display_, window_, &hints, &supplied));
    EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(hints.min_width, 960);
    EXPECT_EQ(hints.max_width, 960);
    EXPECT_EQ(hints.min_height, 720);
    EXPECT_EQ(hints.max_height, 720);

    // Motif functions: move (4), minimise (8) and close (32); neither resize (2) nor maximise (16).
    auto motif = x_long_property(display_, window_, "_MOTIF_WM_HINTS",
                                 XInternAtom(display_, "_MOTIF_WM_HINTS", False));
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 1, 1);
    EXPECT_EQ(motif[1], 4 | 8 | 32);
    EXPECT_TRUE(contains(x_atom_names(display_, window_, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"));

    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

TEST_F(DemoOnX, ShowsTheCoreFramesOfEachModeFromSharedMemory) {
    start("1280x1024x24");
    expect_frame(reference_.render(MODE_WIREFRAME, 1.0f, 3.5f), "wireframe at the start");

    // The image lives in one segment only this user may open, already marked for removal, and
    // attached by the demo and by the server.
    auto segments = segments_of(demo_.pid());
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].perms & 0777, 0600u);
    EXPECT_NE(segments[0].perms & 01000, 0u) << "not marked for removal";
    EXPECT_EQ(segments[0].size, 960u * 720u * 4u);
    EXPECT_EQ(segments[0].attached, 2);

    tap_space(reference_.render(MODE_TEXTURE, 1.0f, 3.5f), "textured after one Space");
    tap_space(reference_.render(MODE_COLOR, 1.0f, 3.5f), "colour after two");

    // Held past the auto-repeat delay, Space still changes the mode only once.
    auto wireframe = reference_.render(MODE_WIREFRAME, 1.0f, 3.5f);
    key(XK_space, true);
    expect_frame(wireframe, "wireframe after three");
    auto until = Clock::now() + 1500ms;
    size_t changed = 0;
    while (Clock::now() < until && changed == 0) {
        changed = differing_pixels(display_, window_, wireframe);
        std::this_thread::sleep_for(20ms);
    }
    key(XK_space, false);
    EXPECT_EQ(changed, 0u) << "a held Space changed the mode again";

    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

// orrelin-frame's frame of a test model at the demo's size, in a mode.
std::vector<uint32_t> model_frame(const orrelin::Model *model, int mode) {
    Device device;
    orrelin::ModelFrame frame;
    const ModelFrameSettings settings = {mode, {}, 960, 720};
    frame_render_model(&device, &frame, model, &settings);
    std::vector<uint32_t> pixels(device.frame_rows[0], device.frame_rows[0] + 960 * 720);
    device_release(&device);
    return pixels;
}

// orrelin --model shows the model in orrelin-frame's default mode, to the bit, and Space steps on
// through colour, wireframe and back to textured.
TEST_F(DemoOnX, ShowsAModelFromItsDefaultModeOn) {
    const std::string path = ORRELIN_SOURCE_DIR "/tests/models/crate.obj";
    orrelin::Model model;
    std::string error;
    ASSERT_TRUE(orrelin::model_load(&model, path.c_str(), &error)) << error;
    ASSERT_EQ(orrelin::model_default_mode(&model), MODE_TEXTURE);
    demo_args_ = {ORRELIN_DEMO, "--model", path};
    start("1280x1024x24");
    expect_frame(model_frame(&model, MODE_TEXTURE), "textured at the start");
    tap_space(model_frame(&model, MODE_COLOR), "colour after one Space");
    tap_space(model_frame(&model, MODE_WIREFRAME), "wireframe after two");
    tap_space(model_frame(&model, MODE_TEXTURE), "textured after three");
    // An arrow turns the model: the picture changes.
    key(XK_Left, true);
    std::this_thread::sleep_for(200ms);
    key(XK_Left, false);
    EXPECT_NE(differing_pixels(display_, window_, model_frame(&model, MODE_TEXTURE)), 0u);
    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

// orrelin-frame's frame of a test model in its default mode from view, at width x height.
std::vector<uint32_t> model_frame(const orrelin::Model *model, const orrelin::ModelView &view,
                                  int width, int height) {
    Device device;
    orrelin::ModelFrame frame;
    const ModelFrameSettings settings = {orrelin::model_default_mode(model), view, width, height};
    frame_render_model(&device, &frame, model, &settings);
    std::vector<uint32_t> pixels(device.frame_rows[0],
                                 device.frame_rows[0] + static_cast<size_t>(width) * height);
    device_release(&device);
    return pixels;
}

// The viewer in a window a user holds: a drag with the left button turns the model, the wheel
// zooms, and a resize of the window gives the frame of orrelin-frame --size WxH of that view, each
// to the bit.
TEST_F(DemoOnX, TheViewerTurnsByADragZoomsByTheWheelAndFollowsAResize) {
    const std::string path = ORRELIN_SOURCE_DIR "/tests/models/crate.obj";
    orrelin::Model model;
    std::string error;
    ASSERT_TRUE(orrelin::model_load(&model, path.c_str(), &error)) << error;
    demo_args_ = {ORRELIN_DEMO, "--model", path};
    start("1280x1024x24");
    orrelin::ModelView view;
    expect_frame(model_frame(&model, view, 960, 720), "the first frame");

    // One move while the button is held: one drag of 60 across and 30 down, whatever the frames.
    x_fake_pointer(display_, window_, 400, 300);
    x_fake_button(display_, 1, true);
    x_fake_pointer(display_, window_, 460, 330);
    x_fake_button(display_, 1, false);
    const orrelin::ViewerInput drag = {0, 0, 0, 0, 60, 30, 0};
    orrelin::viewer_update(&view, &drag, 0);
    expect_frame(model_frame(&model, view, 960, 720), "after the drag");

    // Each step multiplies the zoom, so the frames the steps fall in do not matter.
    x_fake_wheel(display_, 2);
    const orrelin::ViewerInput wheel = {0, 0, 0, 0, 0, 0, 2};
    orrelin::viewer_update(&view, &wheel, 0);
    expect_frame(model_frame(&model, view, 960, 720), "after two wheel steps");

    XResizeWindow(display_, window_, 640, 400);
    XSync(display_, False);
    const std::vector<uint32_t> expected = model_frame(&model, view, 640, 400);
    size_t differing = expected.size();
    for (auto deadline = Clock::now() + frame_timeout; Clock::now() < deadline;) {
        XPixels shown;
        size_t first = 0;
        differing = x_capture(display_, window_, 640, 400, &shown)
                        ? x_differing_pixels(shown.words, expected, &first)
                        : expected.size();
        if (differing == 0) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(differing, 0u)
        << "after the resize: pixels differing from orrelin-frame --size 640x400";
    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

// A model that cannot be loaded is reported before any window opens: with no display at all the
// demo still says why in one line and ends with status 2, not the -1 of a window that failed.
TEST(DemoModel, RefusesAModelBeforeOpeningAWindow) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("orrelin-demo-model-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string bad = (folder / "bad.obj").string();
    std::ofstream(bad) << "v 0 0 0\nf 1 2 3\n";
    const std::string err = (folder / "err").string();
    for (const auto &[args, says] :
         {std::pair{"--model " + bad, bad + ": line 2: position index 2 is out of range"},
          std::pair{"--model=" + (folder / "none.glb").string(), std::string("no such file")},
          std::pair{std::string("--model"), std::string("--model needs a file name")}}) {
        SCOPED_TRACE(args);
        const std::string command = "env -u DISPLAY " + std::string(ORRELIN_DEMO) + " " + args +
                                    " 2>" + err + " </dev/null";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 2);
        std::ifstream in(err);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(text.rfind("orrelin: ", 0), 0u) << text;
        EXPECT_NE(text.find(says), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
    }
    std::filesystem::remove_all(folder);
}

struct Arrow {
    KeySym keysym;
    const char *name;
    bool turns; // the angle, else the distance
    float step; // per frame
};

// Each arrow held for a while moves the state by its step once per frame: what the window shows
// afterwards equals the core's rendering after some whole number of single-precision steps.
TEST_F(DemoOnX, ArrowsStepTheAngleAndTheDistanceOncePerFrame) {
    start("1280x1024x24");
    float angle = 1.0f, distance = 3.5f;
    expect_frame(reference_.render(MODE_WIREFRAME, angle, distance), "wireframe at the start");
    const Arrow arrows[] = {
        {XK_Left, "Left", true, 0.01f},
        {XK_Right, "Right", true, -0.01f},
        {XK_Up, "Up", false, -0.01f},
        {XK_Down, "Down", false, 0.01f},
    };
    for (const Arrow &arrow : arrows) {
        SCOPED_TRACE(arrow.name);
        auto before = reference_.render(MODE_WIREFRAME, angle, distance);
        key(arrow.keysym, true);
        auto deadline = Clock::now() + frame_timeout;
        while (differing_pixels(display_, window_, before) == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        std::this_thread::sleep_for(50ms);
        key(arrow.keysym, false);
        // Settled once two looks 100 ms apart agree.
        auto shown = capture();
        for (auto previous = std::vector<uint32_t>();
             shown != previous && Clock::now() < deadline;) {
            previous = shown;
            std::this_thread::sleep_for(100ms);
            shown = capture();
        }
        bool found = false;
        int frames = 0;
        while (!found && frames < 5000) {
            ++frames;
            if (arrow.turns) {
                angle = angle + arrow.step;
            } else {
                distance = distance + arrow.step;
            }
            found = reference_.render(MODE_WIREFRAME, angle, distance) == shown;
        }
        ASSERT_TRUE(found) << "the window shows no whole number of steps";
    }
    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

// Alt+Space is a system key, as on Windows: it does not change the mode, and neither does F10.
// The next plain Space then gives the textured frame, the first mode after the wireframe.
TEST_F(DemoOnX, AltSpaceAndF10LeaveTheMode) {
    start("1280x1024x24");
    auto wireframe = reference_.render(MODE_WIREFRAME, 1.0f, 3.5f);
    expect_frame(wireframe, "wireframe at the start");
    key(XK_Alt_L, true);
    key(XK_space, true);
    std::this_thread::sleep_for(100ms);
    key(XK_space, false);
    key(XK_Alt_L, false);
    key(XK_F10, true);
    std::this_thread::sleep_for(100ms);
    key(XK_F10, false);
    // Several frames' time for a mode change to show, if one came.
    size_t changed = 0;
    for (auto until = Clock::now() + 500ms; Clock::now() < until && changed == 0;) {
        changed = differing_pixels(display_, window_, wireframe);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(changed, 0u) << "Alt+Space or F10 changed the mode";
    auto texture = reference_.render(MODE_TEXTURE, 1.0f, 3.5f);
    tap_space(texture, "textured after a plain Space");
    expect_frame(texture, "still textured once Space is up");
    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

// Where the default visual has depth 32, whose top byte is alpha, the window is opaque: the
// core's frame in every pixel, with that byte at 0xFF.
TEST_F(DemoOnX, OpaqueFramesOnADepth32Screen) {
    if (std::string(ORRELIN_XTIGERVNC).empty()) GTEST_SKIP() << "Xtigervnc is not installed";
    ASSERT_TRUE(server_.start_depth_32("1280x1024")) << "Xtigervnc did not start";
    start_demo(false);
    ASSERT_EQ(DefaultDepth(display_, DefaultScreen(display_)), 32);
    expect_frame(reference_.render(MODE_WIREFRAME, 1.0f, 3.5f), "wireframe at the start");
    XImage *image = XGetImage(display_, window_, 0, 0, FrameReference::width,
                              FrameReference::height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    size_t see_through = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            see_through += (XGetPixel(image, x, y) >> 24) != 0xFF;
    XDestroyImage(image);
    EXPECT_EQ(see_through, 0u) << "pixels whose top byte is not 0xFF";
    tap_space(reference_.render(MODE_TEXTURE, 1.0f, 3.5f), "textured after one Space");
    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

TEST_F(DemoOnX, CloseRequestEndsWithZero) {
    start("1280x1024x24");
    expect_frame(reference_.render(MODE_WIREFRAME, 1.0f, 3.5f), "wireframe at the start");
    ASSERT_TRUE(x_send_delete_window(display_, window_));
    expect_exit(0, "WM_DELETE_WINDOW");
}

TEST_F(DemoOnX, PlainImagesWithoutSharedMemory) {
    start("1280x1024x24", {"-extension", "MIT-SHM"});
    expect_frame(reference_.render(MODE_WIREFRAME, 1.0f, 3.5f), "wireframe at the start");
    EXPECT_TRUE(segments_of(demo_.pid()).empty());
    tap_space(reference_.render(MODE_TEXTURE, 1.0f, 3.5f), "textured after one Space");
    key(XK_Escape, true);
    expect_exit(0, "Escape");
}

struct Placement {
    const char *screen;
    int x;
    int y;
};

class DemoPlacement : public DemoOnX, public ::testing::WithParamInterface<Placement> {};

// Without a window manager the client area is the whole window: centred across, its top clamped
// to 0 on a screen lower than the window, sticking out on both sides of a narrower one.
TEST_P(DemoPlacement, TopStaysOnScreenSidesMayNot) {
    start(GetParam().screen);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display_, window_, &a));
    EXPECT_EQ(a.x, GetParam().x);
    EXPECT_EQ(a.y, GetParam().y);
    EXPECT_EQ(a.width, 960);
    EXPECT_EQ(a.height, 720);
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoPlacement,
                         ::testing::Values(Placement{"1024x600x24", 32, 0},
                                           Placement{"800x600x24", -80, 0}),
                         [](const ::testing::TestParamInfo<Placement> &info) {
                             std::string name = info.param.screen;
                             return name.substr(0, name.rfind('x'));
                         });

TEST_F(DemoOnX, UnderAWindowManagerCentredWithoutMaximiseAndClosable) {
    if (std::string(ORRELIN_OPENBOX).empty()) GTEST_SKIP() << "openbox is not installed";
    start("1280x1024x24", {}, true);

    // The frame, the window manager's window holding the client, is centred on the screen.
    Window root = 0, parent = 0, *children = nullptr, frame = window_;
    unsigned int count = 0;
    for (;;) {
        ASSERT_TRUE(XQueryTree(display_, frame, &root, &parent, &children, &count));
        if (children) XFree(children);
        if (parent == root) break;
        frame = parent;
    }
    ASSERT_NE(frame, window_) << "the window manager did not reparent the window";
    XWindowAttributes f;
    ASSERT_TRUE(XGetWindowAttributes(display_, frame, &f));
    int outer_width = f.width + 2 * f.border_width;
    int outer_height = f.height + 2 * f.border_width;
    EXPECT_EQ(f.x, (1280 - outer_width) / 2);
    EXPECT_EQ(f.y, (1024 - outer_height) / 2);

    auto actions = x_atom_names(display_, window_, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_MINIMIZE"));
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_MOVE"));
    EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
    EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_RESIZE"));

    expect_frame(reference_.render(MODE_WIREFRAME, 1.0f, 3.5f), "wireframe at the start");
    tap_space(reference_.render(MODE_TEXTURE, 1.0f, 3.5f), "textured after one Space");

    // The window manager's own close path, as its close box or a taskbar uses it.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
    expect_exit(0, "the window manager's close");
}

struct NoWindow {
    const char *name;
    std::vector<std::string> extra_env; // DISPLAY, when there is one
    const char *screen;                 // an Xvfb screen to start first, or null
};

TEST(DemoWithoutUsableDisplay, ExitsWithMinusOneAtOnce) {
    const NoWindow cases[] = {
        {"DISPLAY unset", {}, nullptr},
        {"DISPLAY names no server", {"DISPLAY=:65000"}, nullptr},
        {"16-bit visual", {}, "1280x1024x16"},
        {"8-bit pseudo-colour visual", {}, "1280x1024x8"},
    };
    for (const NoWindow &c : cases) {
        SCOPED_TRACE(c.name);
        XServer server;
        std::vector<std::string> env = c.extra_env;
        if (c.screen) {
            ASSERT_TRUE(server.start(c.screen));
            env.push_back("DISPLAY=" + server.name());
        }
        Process demo;
        auto started = Clock::now();
        ASSERT_TRUE(demo.start({ORRELIN_DEMO}, environment(env)));
        auto result = demo.wait_exit(exit_timeout);
        ASSERT_TRUE(result.has_value()) << "still running";
        EXPECT_EQ(*result, 255);
        EXPECT_LT(Clock::now() - started, 5s) << "did not end at once";
    }
}

} // namespace
