#pragma once

// orrelin-frame run as a user runs it, through a POSIX shell, in a fresh folder for each test:
// work/ receives the tool's files, log/ its captured standard output and error.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tool_test {

namespace fs = std::filesystem;

struct ToolRun {
    int status; // exit status, or -1 if the tool did not exit normally
    std::string out;
    std::string err;
};

inline std::string shell_quoted(const std::string &arg) {
    std::string q(1, '\'');
    for (char c : arg) q.append(c == '\'' ? "'\\''" : std::string(1, c));
    q.push_back('\'');
    return q;
}

inline std::string read_all(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_all(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::set<std::string> listing(const fs::path &dir) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

class ToolFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        root = fs::temp_directory_path() / ("orrelin-frame-test-" + std::to_string(random()));
        work = root / "work";
        fs::create_directories(work);
        fs::create_directories(root / "log");
    }
    void TearDown() override { fs::remove_all(root); }

    // "OUT" in args stands for work/frame.png and "WORK/x" for work/x; prefix is shell text run
    // before the tool.
    ToolRun run(std::vector<std::string> args, const std::string &prefix = "") {
        std::string command = prefix + shell_quoted(ORRELIN_FRAME_TOOL);
        for (std::string &arg : args) {
            if (arg == "OUT") arg = (work / "frame.png").string();
            if (arg.rfind("WORK/", 0) == 0) arg = (work / arg.substr(5)).string();
            command.append(" ").append(shell_quoted(arg));
        }
        command.append(" >").append(shell_quoted((root / "log" / "out").string()));
        command.append(" 2>").append(shell_quoted((root / "log" / "err").string()));
        const int raw = std::system(command.c_str());
        ToolRun r;
        r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_all(root / "log" / "out");
        r.err = read_all(root / "log" / "err");
        return r;
    }

    fs::path root, work;
};

} // namespace tool_test
