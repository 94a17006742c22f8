// scripts/start-demo.sh, the end of the README's run command, as a user runs it: in a Wayland
// session (a headless sway of the test's own) it starts the built demo, which names the window
// system it opened on in one line; without any display it says how to get one.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/sway_session.h"

namespace {

std::string read_text(const std::filesystem::path &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The script started on the built demo with env, its stderr into the file err.
bool start_script(Process *script, std::vector<std::string> env, const std::filesystem::path &err) {
    env.push_back("ORRELIN_ERR=" + err.string());
    return script->start({"/bin/sh", "-c", "exec bash \"$0\" \"$1\" 2> \"$ORRELIN_ERR\"",
                          ORRELIN_SOURCE_DIR "/scripts/start-demo.sh", ORRELIN_DEMO},
                         env);
}

// Waits until the file holds a whole line; its text.
std::string first_line(const std::filesystem::path &path) {
    const auto deadline = Clock::now() + start_timeout;
    std::string text = read_text(path);
    while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        text = read_text(path);
    }
    return text.substr(0, text.find('\n'));
}

TEST(StartDemo, InAWaylandSessionNamesWaylandAndEndsWithEscape) {
    SwaySession sway;
    if (!sway.start()) GTEST_SKIP() << "no headless sway: " << sway.why();
    const auto err = sway.folder() / "start.err";
    Process script;
    ASSERT_TRUE(start_script(&script, sway.client_environment(), err));
    const std::string line = first_line(err);
    EXPECT_EQ(line.rfind("orrelin: screen: Wayland (WAYLAND_DISPLAY=wayland-", 0), 0u) << line;
    // Pressed until the window has the focus and the demo ends.
    std::optional<int> status;
    const auto deadline = Clock::now() + exit_timeout;
    while (!status && Clock::now() < deadline) {
        EXPECT_TRUE(sway.press("Escape", 100));
        status = script.wait_exit(500ms);
    }
    ASSERT_TRUE(status.has_value()) << "Escape did not end the demo";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(read_text(err), line + "\n") << "more than the one line";
}

// Forced onto the headless screen, it names that one; the demo then runs until it is ended.
TEST(StartDemo, NamesAForcedHeadlessScreen) {
    const auto err = std::filesystem::temp_directory_path() /
                     ("orrelin-start-headless-" + std::to_string(getpid()));
    Process script;
    ASSERT_TRUE(start_script(
        &script, environment({"WAYLAND_DISPLAY=orrelin-none", "ORRELIN_SCREEN=headless"}), err));
    EXPECT_EQ(first_line(err), "orrelin: screen: headless, no window");
    script.kill();
    std::filesystem::remove(err);
}

TEST(StartDemo, WithoutADisplaySaysHowToStartOneAndEndsWithOne) {
    const auto err =
        std::filesystem::temp_directory_path() / ("orrelin-start-none-" + std::to_string(getpid()));
    Process script;
    ASSERT_TRUE(start_script(&script, environment({}), err));
    EXPECT_EQ(script.wait_exit(exit_timeout), 1);
    const std::string said = read_text(err);
    EXPECT_EQ(said.rfind("No display is set", 0), 0u) << said;
    EXPECT_NE(said.find("Xvfb :99"), std::string::npos) << said;
    std::filesystem::remove(err);
}

} // namespace
