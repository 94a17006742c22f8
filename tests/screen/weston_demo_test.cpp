// The demo on weston, the second compositor it is tested on: each test starts its own headless
// weston (tests/screen/weston_session.h), the built orrelin on it, and reads the output back
// through weston's screenshot protocol to compare with orrelin-frame's frames. weston offers no
// xdg-decoration, and its headless backend no seat, so the window shows there without either.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/weston_session.h"

namespace {

std::string read_text(const std::filesystem::path &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoOnWeston : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!weston_.start()) GTEST_SKIP() << "no headless weston: " << weston_.why();
    }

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

    // A press of the key (a keysym name) typed with wtype, after one the demo does not report,
    // which makes wtype's keyboard the seat's.
    bool press(const std::string &key) {
        Process wtype;
        if (!wtype.start({ORRELIN_WTYPE, "-k", "Hyper_L", "-s", "100", "-P", key, "-s", "300",
                          "-p", key},
                         weston_.client_environment(), -1, true))
            return false;
        return wtype.wait_exit(exit_timeout) == 0;
    }

    WestonSession weston_;
    Process demo_; // declared last, so it ends before the compositor
};

// The first frame equals orrelin-frame's to the bit, without server-side decorations or a
// keyboard, in a window of the demo's title and application id; when weston ends, so does the demo, with 0 and its one line.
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
                        "its shells' key and pointer bindings send)";
    if (!*ORRELIN_WTYPE) GTEST_SKIP() << "wtype is not installed";
    start_demo();
    expect_frame(reference("wireframe"), "wireframe at the start");
    for (const char *mode : {"texture", "color", "wireframe"}) {
        EXPECT_TRUE(press("space"));
        expect_frame(reference(mode), mode);
    }
    EXPECT_TRUE(press("Escape"));
    EXPECT_EQ(demo_.wait_exit(exit_timeout), 0);
}

} // namespace
