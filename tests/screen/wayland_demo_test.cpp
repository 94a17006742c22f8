// The demo as a user runs it in a Wayland session: each test starts its own headless sway, the
// built orrelin on it, types with wtype, takes screenshots with grim and compares them with the
// frames orrelin-frame writes. Without sway's unprivileged user the tests skip.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/sway_session.h"

namespace {

constexpr int width = 960;
constexpr int height = 720;

std::string read_text(const std::filesystem::path &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DemoOnWayland : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!sway_.start()) GTEST_SKIP() << "no headless sway: " << sway_.why();
    }

    // Starts the demo with the compositor's environment plus extra; its stderr goes to a file.
    void start_demo(const std::vector<std::string> &extra = {}) {
        ASSERT_TRUE(demo_.start({"/bin/sh", "-c", "exec \"$0\" 2> \"$ORRELIN_ERR\"", ORRELIN_DEMO},
                                sway_.client_environment(extra_with_err(extra))));
    }

    std::vector<std::string> extra_with_err(std::vector<std::string> extra) const {
        extra.push_back("ORRELIN_ERR=" + errors_path().string());
        return extra;
    }

    std::filesystem::path errors_path() const { return sway_.folder() / "demo.err"; }

    // The frame orrelin-frame draws of the cube in the given mode, at the start's angle and
    // distance.
    std::vector<uint32_t> reference(const char *mode) {
        const auto raw = sway_.folder() / (std::string(mode) + ".raw");
        const auto png = sway_.folder() / (std::string(mode) + ".png");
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
                       uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
        }
        EXPECT_EQ(words.size(), static_cast<size_t>(width) * height);
        return words;
    }

    // Waits until the window shows exactly the expected frame.
    void expect_frame(const std::vector<uint32_t> &expected, const char *what) {
        const auto deadline = Clock::now() + frame_timeout;
        size_t differing = expected.size();
        while (Clock::now() < deadline) {
            const std::vector<uint32_t> shown = sway_.capture(width, height);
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

    void expect_exit(int status, const char *what) {
        const auto result = demo_.wait_exit(exit_timeout);
        ASSERT_TRUE(result.has_value()) << what << ": the demo is still running";
        EXPECT_EQ(*result, status) << what;
    }

    SwaySession sway_;
    Process demo_; // declared last, so it ends before the compositor
};

TEST_F(DemoOnWayland, ShowsOrrelinFramesAndSpaceStepsThroughTheModes) {
    start_demo();
    expect_frame(reference("wireframe"), "wireframe at the start");

    // Its own window: the title, the application id and the size, floating as one of fixed size.
    const std::string tree = sway_.tree();
    EXPECT_NE(tree.find("\"name\": \"Orrelin v1.0\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"app_id\": \"orrelin\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"type\": \"floating_con\""), std::string::npos) << tree;

    const char *const modes[] = {"texture", "color", "wireframe"};
    for (const char *mode : modes) {
        EXPECT_TRUE(sway_.press("space"));
        expect_frame(reference(mode), mode);
    }
    EXPECT_TRUE(sway_.press("Escape"));
    expect_exit(0, "Escape");
    // On the chosen backend without a word.
    EXPECT_EQ(read_text(errors_path()), "");
}

TEST_F(DemoOnWayland, TheCloseRequestEndsWithZero) {
    start_demo();
    expect_frame(reference("wireframe"), "wireframe at the start");
    EXPECT_TRUE(sway_.command({"[app_id=\"orrelin\"]", "kill"}));
    expect_exit(0, "the compositor's close request");
}

// A key held while the window loses the focus reads as up from then on: the cube stops turning
// although Left is still down.
TEST_F(DemoOnWayland, FocusLossLetsAHeldKeyGo) {
    start_demo();
    const std::vector<uint32_t> start = reference("wireframe");
    expect_frame(start, "wireframe at the start");
    Process held;
    ASSERT_TRUE(held.start(SwaySession::hold("Left", 2500), sway_.client_environment()));
    std::this_thread::sleep_for(600ms);
    EXPECT_NE(sway_.capture(width, height), start) << "Left does not turn the cube";
    EXPECT_TRUE(sway_.command({"workspace", "2"}));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(sway_.command({"workspace", "1"}));
    std::this_thread::sleep_for(300ms);
    const std::vector<uint32_t> after = sway_.capture(width, height);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sway_.capture(width, height), after) << "the cube still turns";
    EXPECT_EQ(held.wait_exit(exit_timeout), 0);
    EXPECT_TRUE(sway_.press("Escape"));
    expect_exit(0, "Escape");
}

// A compositor that goes away mid-loop ends the demo with one line, without a hang or a crash.
TEST_F(DemoOnWayland, ALostConnectionEndsTheLoopWithOneLine) {
    start_demo();
    expect_frame(reference("wireframe"), "wireframe at the start");
    sway_.kill_now();
    expect_exit(0, "the compositor's end");
    const std::string said = read_text(errors_path());
    EXPECT_EQ(said.rfind("orrelin: the Wayland connection was lost", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
}

// Forced onto Wayland where no compositor answers, or onto a backend that does not exist: one
// line and the -1 of a window that failed (255), at once.
TEST(DemoWithoutCompositor, SaysWhyInOneLineAndEndsWithMinusOne) {
    const struct {
        const char *name;
        std::vector<std::string> env;
        const char *says;
    } cases[] = {
        {"no socket",
         {"ORRELIN_SCREEN=wayland", "WAYLAND_DISPLAY=orrelin-none"},
         "orrelin: no Wayland window: no compositor answers"},
        {"unknown backend", {"ORRELIN_SCREEN=mir"}, "orrelin: ORRELIN_SCREEN=mir is not"},
    };
    const auto err = std::filesystem::temp_directory_path() /
                     ("orrelin-wayland-err-" + std::to_string(getpid()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = c.env;
        env.push_back("ORRELIN_ERR=" + err.string());
        Process demo;
        const auto started = Clock::now();
        ASSERT_TRUE(demo.start({"/bin/sh", "-c", "exec \"$0\" 2> \"$ORRELIN_ERR\"", ORRELIN_DEMO},
                               environment(env)));
        EXPECT_EQ(demo.wait_exit(exit_timeout), 255);
        EXPECT_LT(Clock::now() - started, 5s) << "did not end at once";
        const std::string said = read_text(err);
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
    }
    std::filesystem::remove(err);
}

TEST(DemoHelp, PrintsTheUsageAndOpensNothing) {
    const auto out =
        std::filesystem::temp_directory_path() / ("orrelin-help-" + std::to_string(getpid()));
    Process demo;
    // No display of any kind: a window would fail with 255.
    ASSERT_TRUE(demo.start({"/bin/sh", "-c", "exec \"$0\" --help > \"$ORRELIN_OUT\"", ORRELIN_DEMO},
                           environment({"ORRELIN_OUT=" + out.string()})));
    EXPECT_EQ(demo.wait_exit(exit_timeout), 0);
    const std::string said = read_text(out);
    EXPECT_EQ(said.rfind("Usage: orrelin", 0), 0u) << said;
    EXPECT_NE(said.find("ORRELIN_SCREEN"), std::string::npos) << said;
    std::filesystem::remove(out);
}

} // namespace
