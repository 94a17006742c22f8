// orrelin-frame's files survive a power cut: each temporary is flushed to the disk before it is
// renamed over its file, and the folder after. Watched from outside with strace, which names the
// file behind each flushed descriptor.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One traced call: a flush of the named file or folder, or a rename.
struct Call {
    std::string name; // "fsync", "fdatasync" or "rename"
    std::string path; // what was flushed, or the rename's new name
    std::string from; // the rename's old name
};

// The quoted strings of a line, in order (the paths here hold no quote or backslash).
std::vector<std::string> quoted_strings(const std::string &line) {
    std::vector<std::string> out;
    for (size_t open = line.find('"'); open != std::string::npos;) {
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) break;
        out.push_back(line.substr(open + 1, close - open - 1));
        open = line.find('"', close + 1);
    }
    return out;
}

// The successful calls of strace's log, in order. Lines look like
//   4711  fsync(3</tmp/x/.orrelin-frame-0123456789abcdef.tmp>) = 0
//   4711  rename("/tmp/x/.orrelin-frame-0123456789abcdef.tmp", "/tmp/x/frame.png") = 0
// and renameat and renameat2 name a folder descriptor before each path.
std::vector<Call> traced_calls(const fs::path &log) {
    std::vector<Call> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t paren = line.find('(');
        if (paren == std::string::npos || line.size() < 4 ||
            line.compare(line.size() - 4, 4, " = 0") != 0)
            continue;
        const size_t space = line.rfind(' ', paren);
        const std::string name = line.substr(space == std::string::npos ? 0 : space + 1,
                                             paren - (space == std::string::npos ? 0 : space + 1));
        if (name == "fsync" || name == "fdatasync") {
            const size_t open = line.find('<', paren), close = line.rfind(">)");
            if (open != std::string::npos && close != std::string::npos && close > open)
                calls.push_back({name, line.substr(open + 1, close - open - 1), ""});
        } else if (name == "rename" || name == "renameat" || name == "renameat2") {
            const std::vector<std::string> paths = quoted_strings(line);
            if (paths.size() == 2) calls.push_back({"rename", paths[1], paths[0]});
        }
    }
    return calls;
}

bool is_flush(const Call &c) {
    return c.name == "fsync" || c.name == "fdatasync";
}

TEST(DurableWrite, EachTemporaryIsOnDiskBeforeItsRenameAndTheFolderAfter) {
    if (std::string(ORRELIN_STRACE).empty()) GTEST_SKIP() << "strace is not installed";
    const std::string probe = std::string(ORRELIN_STRACE) + " -qq -o /dev/null true";
    if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "strace cannot trace here";
    std::random_device random;
    const fs::path root =
        fs::temp_directory_path() / ("orrelin-durable-test-" + std::to_string(random()));
    fs::create_directories(root);
    const fs::path log = root / "strace.log";
    // Absolute names, as the tool resolves none itself: the traced paths are these. The leak
    // checker of a sanitizer build cannot run under a tracer; the other tools tests check the
    // tool for leaks.
    const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                                std::string(ORRELIN_STRACE) +
                                " -f -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2" +
                                " -o '" + log.string() + "' '" + ORRELIN_FRAME_TOOL +
                                "' --size 8x6 --out '" + (root / "frame.png").string() +
                                "' --raw '" + (root / "frame.raw").string() + "'";
    const int status = std::system(command.c_str());
    const std::vector<Call> calls = traced_calls(log);
    fs::remove_all(root);
    ASSERT_EQ(status, 0) << command;

    for (const char *file : {"frame.png", "frame.raw"}) {
        SCOPED_TRACE(file);
        const std::string target = (root / file).string();
        size_t renamed = calls.size();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "rename" && calls[i].path == target) renamed = i;
        ASSERT_LT(renamed, calls.size()) << "no rename to " << target;
        const std::string temporary = calls[renamed].from;
        EXPECT_EQ(fs::path(temporary).parent_path(), root);

        bool flushed_before = false, folder_after = false;
        for (size_t i = 0; i < renamed; ++i)
            flushed_before |= is_flush(calls[i]) && calls[i].path == temporary;
        for (size_t i = renamed + 1; i < calls.size(); ++i)
            folder_after |= is_flush(calls[i]) && fs::path(calls[i].path) == root;
        EXPECT_TRUE(flushed_before) << temporary << " is renamed without being flushed first";
        EXPECT_TRUE(folder_after) << "the folder is not flushed after the rename";
    }
}

} // namespace
