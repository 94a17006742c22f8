// The demo on a compositor that answers but lacks what a window needs (orrelin_bare_compositor,
// the tests' own, offering only the globals a case names): forced onto Wayland, or left to choose
// with no X display, it ends at once with 255 and one line naming what is missing; with an X
// display it says so and opens there. It never crashes or hangs, and leaves no file behind in the
// runtime folder, which holds only the test's socket.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/process.h"
#include "tests/screen/x_session.h"

namespace {

const char socket_name[] = "wayland-bare";

// The compositors, each lacking something, and the end of the sentence that names it.
const struct Lacking {
    const char *name;
    std::vector<std::string> globals;
    const char *why;
} compositors[] = {
    {"no xdg_wm_base",
     {"wl_compositor", "wl_shm", "wl_seat"},
     "the compositor offers no xdg_wm_base"},
    {"no wl_shm", {"wl_compositor", "xdg_wm_base", "wl_seat"}, "the compositor offers no wl_shm"},
    {"no wl_compositor", {"wl_shm", "xdg_wm_base"}, "the compositor offers no wl_compositor"},
    {"no globals at all", {}, "the compositor offers no wl_compositor"},
};

std::string read_text(const std::filesystem::path &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// One bare compositor in a runtime folder of its own, and the demo's stderr beside the folder.
class BareCompositor {
  public:
    BareCompositor(const BareCompositor &) = delete;
    BareCompositor &operator=(const BareCompositor &) = delete;
    explicit BareCompositor(const std::vector<std::string> &globals) {
        char name[] = "/tmp/orrelin-bare-XXXXXX";
        if (!mkdtemp(name)) return;
        folder_ = name;
        runtime_ = folder_ / "run";
        std::filesystem::create_directory(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        std::vector<std::string> argv = {ORRELIN_BARE_COMPOSITOR,
                                         (runtime_ / socket_name).string()};
        argv.insert(argv.end(), globals.begin(), globals.end());
        if (!compositor_.start(argv, environment({}))) return;
        const auto deadline = Clock::now() + start_timeout;
        while (!std::filesystem::exists(runtime_ / socket_name) && Clock::now() < deadline) {
            if (compositor_.wait_exit(0s)) return;
            std::this_thread::sleep_for(10ms);
        }
        ready_ = std::filesystem::exists(runtime_ / socket_name);
    }
    ~BareCompositor() {
        compositor_.kill();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    bool ready() const { return ready_; }
    bool running() { return !compositor_.wait_exit(0s).has_value(); }
    const std::filesystem::path &runtime() const { return runtime_; }
    std::filesystem::path errors() const { return folder_ / "demo.err"; }

    // Starts the demo as this compositor's client, plus extra; its stderr goes to errors().
    bool start_demo(Process *demo, std::vector<std::string> extra) const {
        extra.insert(extra.end(), {"XDG_RUNTIME_DIR=" + runtime_.string(),
                                   std::string("WAYLAND_DISPLAY=") + socket_name,
                                   "ORRELIN_ERR=" + errors().string()});
        return demo->start({"/bin/sh", "-c", "exec \"$0\" 2> \"$ORRELIN_ERR\"", ORRELIN_DEMO},
                           environment(extra));
    }

  private:
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    Process compositor_;
    bool ready_ = false;
};

// What every run leaves: the compositor still up, and only its socket in the runtime folder.
void expect_nothing_left(BareCompositor *compositor) {
    EXPECT_TRUE(compositor->running()) << "the compositor ended";
    EXPECT_EQ(names_in(compositor->runtime()), std::vector<std::string>{socket_name});
}

// Ends at once, with 255 and exactly the one line.
void expect_refused(Process *demo, const BareCompositor &compositor, const std::string &line) {
    const auto started = Clock::now();
    const auto status = demo->wait_exit(exit_timeout);
    ASSERT_TRUE(status.has_value()) << "the demo hangs";
    EXPECT_EQ(*status, 255);
    EXPECT_LT(Clock::now() - started, 5s) << "did not end at once";
    EXPECT_EQ(read_text(compositor.errors()), line + "\n");
}

TEST(DemoOnABareCompositor, ForcedOntoWaylandNamesWhatIsMissing) {
    for (const Lacking &c : compositors) {
        SCOPED_TRACE(c.name);
        BareCompositor compositor(c.globals);
        ASSERT_TRUE(compositor.ready()) << "the bare compositor did not start";
        Process demo;
        ASSERT_TRUE(compositor.start_demo(&demo, {"ORRELIN_SCREEN=wayland"}));
        expect_refused(&demo, compositor, std::string("orrelin: no Wayland window: ") + c.why);
        expect_nothing_left(&compositor);
    }
}

TEST(DemoOnABareCompositor, LeftToChooseWithoutXNamesBoth) {
    for (const Lacking &c : compositors) {
        SCOPED_TRACE(c.name);
        BareCompositor compositor(c.globals);
        ASSERT_TRUE(compositor.ready()) << "the bare compositor did not start";
        Process demo;
        ASSERT_TRUE(compositor.start_demo(&demo, {}));
        expect_refused(&demo, compositor,
                       std::string("orrelin: no window: ") + c.why + ", and DISPLAY is not set");
        expect_nothing_left(&compositor);
    }
}

// With an X display the window opens there after a line that says why, and works: the close
// box ends it with 0. Asked to, it names the X11 screen it chose.
TEST(DemoOnABareCompositor, LeftToChooseWithXOpensOnX11) {
    if (!*ORRELIN_XVFB) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(x_ignore_error);
    XServer server;
    ASSERT_TRUE(server.start("1280x1024x24")) << "Xvfb did not start";
    Display *display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    for (const Lacking &c : compositors) {
        SCOPED_TRACE(c.name);
        BareCompositor compositor(c.globals);
        ASSERT_TRUE(compositor.ready()) << "the bare compositor did not start";
        Process demo;
        ASSERT_TRUE(
            compositor.start_demo(&demo, {"DISPLAY=" + server.name(), "ORRELIN_VERBOSE=1"}));
        Window window = 0;
        const auto deadline = Clock::now() + start_timeout;
        while (!window && Clock::now() < deadline && !demo.wait_exit(0s)) {
            window = x_find_by_class(display, DefaultRootWindow(display), "orrelin");
            if (!window) std::this_thread::sleep_for(20ms);
        }
        ASSERT_NE(window, 0u) << "no window on X11: " << read_text(compositor.errors());
        EXPECT_TRUE(x_send_delete_window(display, window));
        EXPECT_EQ(demo.wait_exit(exit_timeout), 0);
        EXPECT_EQ(read_text(compositor.errors()),
                  std::string("orrelin: ") + c.why + "; the window opens on X11\n" +
                      "orrelin: screen: X11 (DISPLAY=" + server.name() + ")\n");
        expect_nothing_left(&compositor);
    }
    XCloseDisplay(display);
}

} // namespace
