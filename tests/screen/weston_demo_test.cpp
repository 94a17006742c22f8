// The demo on weston, the second compositor it is tested on: each test starts its own weston
// (tests/screen/weston_session.h), the built orrelin on it, and reads the output back through
// weston's screenshot protocol to compare with orrelin-frame's frames. weston offers no
// xdg-decoration, and its headless backend no seat, so the window shows there without either.
// Keys reach weston only through a seat: a weston nested in a headless sway of the test's own
// takes sway's, where wtype types.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/sway_session.h"
#include "tests/screen/weston_session.h"

namespace {

std::string read_text(const std::filesystem::path &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WestonDemo : public ::testing::Test {
  protected:
    void start_demo() {
        ASSERT_TRUE(demo_.start({"/bin/sh", "-c", "exec \"$0\" 2> \"$ORRELIN_ERR\"", ORRELIN_DEMO},
                                weston_.client_environment({"ORRELIN_ERR=" + errors().string()})));
    }

    std::filesystem::path errors() const { return weston_.folder() / "demo.err"; }

    // The frame orrelin-frame draws of the cube in the given mode, at the start's angle and
    // distance, as 0x00RRGGBB words.
    std::vector<uint32_t> reference(const char *mode) {
        const auto raw = weston_.folder() / (std::string(mode) + ".raw");
        const auto png = weston_.folder() / (std::string(mode) + ".png");
        Process frame;
        EXPECT_TRUE(frame.start(
            {ORRELIN_FRAME, "--mode", mode, "--out", png.string(), "--raw", raw.string()},
            environment({}), -1, true));
        EXPECT_EQ(frame.wait_exit(exit_timeout), 0);
        std::ifstream in(raw, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        std::vector<uint32_t> words(bytes.size() / 4);
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                       uint32_t{bytes[4 * i + 2]} << 16;
        }
        EXPECT_EQ(words.size(), static_cast<size_t>(WestonSession::width) * WestonSession::height);
        return words;
    }

    // Waits until the output shows exactly the expected frame.
    void expect_frame(const std::vector<uint32_t> &expected, const char *what) {
        const auto deadline = Clock::now() + frame_timeout;
        size_t differing = expected.size();
        while (Clock::now() < deadline) {
            const std::vector<uint32_t> shown = weston_.capture();
            differing = expected.size();
            if (shown.size() == expected.size()) {
                differing = 0;
                for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
            }
            if (differing == 0) break;
            ASSERT_FALSE(demo_.wait_exit(0s).has_value()) << what << ": the demo ended";
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(differing, 0u) << what << ": pixels differing from orrelin-frame's";
    }

    // Space steps through the modes, each frame orrelin-frame's, and Escape ends with 0; press
    // types a key (a keysym name).
    void step_through_the_modes(const std::function<bool(const std::string &)> &press) {
        start_demo();
        expect_frame(reference("wireframe"), "wireframe at the start");
        for (const char *mode : {"texture", "color", "wireframe"}) {
            EXPECT_TRUE(press("space"));
            expect_frame(reference(mode), mode);
        }
        EXPECT_TRUE(press("Escape"));
        EXPECT_EQ(demo_.wait_exit(exit_timeout), 0);
        EXPECT_EQ(read_text(errors()), "");
    }

    // In the order they end in, last first: the parent compositor of a nested weston, a keyboard
    // held on it throughout, weston, the demo.
    SwaySession sway_;
    Process keyboard_;
    WestonSession weston_;
    Process demo_;
};

class DemoOnWeston : public WestonDemo {
  protected:
    void SetUp() override {
        if (!weston_.start()) GTEST_SKIP() << "no headless weston: " << weston_.why();
    }

    // A press of the key typed with wtype on weston itself, after one the demo does not report,
    // which makes wtype's keyboard the seat's.
    bool press(const std::string &key) {
        Process wtype;
        if (!wtype.start(
                {ORRELIN_WTYPE, "-k", "Hyper_L", "-s", "100", "-P", key, "-s", "300", "-p", key},
                weston_.client_environment(), -1, true))
            return false;
        return wtype.wait_exit(exit_timeout) == 0;
    }
};

// weston in a window of a headless sway. sway's seat has a keyboard only while a virtual one
// exists, and weston's seat follows it: one is held from before the demo's window maps, so that
// weston gives the window the focus, to the end.
class DemoOnNestedWeston : public WestonDemo {
  protected:
    void SetUp() override {
        if (!sway_.start()) GTEST_SKIP() << "no headless sway: " << sway_.why();
        ASSERT_TRUE(keyboard_.start({ORRELIN_WTYPE, "-k", "Hyper_L", "-s", "100000"},
                                    sway_.client_environment(), -1, true));
        if (!weston_.start(sway_.client_environment()))
            GTEST_SKIP() << "no nested weston: " << weston_.why();
    }
};

// The first frame equals orrelin-frame's to the bit, without server-side decorations or a
// keyboard, in a window of the demo's title and application id; when weston ends, so does the demo,
// with 0 and its one line.
TEST_F(DemoOnWeston, ShowsTheFirstFrameWithoutDecorationsOrASeat) {
    start_demo();
    expect_frame(reference("wireframe"), "wireframe at the start");
    // Its own window, titled, with the application id.
    const std::string scene = weston_.scene_graph();
    EXPECT_NE(scene.find("top-level window 'Orrelin v1.0' of orrelin"), std::string::npos) << scene;
    EXPECT_EQ(read_text(errors()), "") << "the window opened with a word";
    weston_.end();
    const auto status = demo_.wait_exit(exit_timeout);
    ASSERT_TRUE(status.has_value()) << "the demo still runs after weston ended";
    EXPECT_EQ(*status, 0);
    const std::string said = read_text(errors());
    EXPECT_EQ(said.rfind("orrelin: the Wayland connection was lost", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
}

// Space steps through the modes and Escape ends with 0, where weston lets a test type. Its
// headless backend has no seat, so no keyboard at all; weston offers no virtual keyboard (wtype's
// protocol), and its own test protocol, which makes keys, comes with its test suite, not with
// the package. The close request is not tested either: weston sends it only from its shells' key
// and pointer bindings, which need a seat as well.
TEST_F(DemoOnWeston, SpaceStepsThroughTheModesAndEscapeEnds) {
    if (!weston_.offers("wl_seat") || !weston_.offers("zwp_virtual_keyboard_manager_v1"))
        GTEST_SKIP() << "weston's headless backend has no seat and weston offers no virtual "
                        "keyboard: no key can be typed (nor the close request sent, which only "
                        "its shells' key and pointer bindings send); DemoOnNestedWeston types "
                        "through sway's seat instead";
    step_through_the_modes([this](const std::string &key) { return press(key); });
}

// The keys through weston's seat, which follows sway's: weston forwards what sway's keyboard
// types into its window to the window it gave the focus.
TEST_F(DemoOnNestedWeston, SpaceStepsThroughTheModesAndEscapeEnds) {
    step_through_the_modes([this](const std::string &key) { return sway_.press(key); });
}

// When weston's window in sway loses the focus, weston takes it from the demo's window: a key
// held across that stops turning the cube.
TEST_F(DemoOnNestedWeston, FocusLossLetsAHeldKeyGo) {
    start_demo();
    const std::vector<uint32_t> start = reference("wireframe");
    expect_frame(start, "wireframe at the start");
    Process held;
    ASSERT_TRUE(held.start(SwaySession::hold("Left", 2500), sway_.client_environment()));
    std::this_thread::sleep_for(600ms);
    EXPECT_NE(weston_.capture(), start) << "Left does not turn the cube";
    EXPECT_TRUE(sway_.command({"workspace", "2"}));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(sway_.command({"workspace", "1"}));
    std::this_thread::sleep_for(300ms);
    const std::vector<uint32_t> after = weston_.capture();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(weston_.capture(), after) << "the cube still turns";
    EXPECT_EQ(held.wait_exit(exit_timeout), 0);
    EXPECT_TRUE(sway_.press("Escape"));
    EXPECT_EQ(demo_.wait_exit(exit_timeout), 0);
}

} // namespace
