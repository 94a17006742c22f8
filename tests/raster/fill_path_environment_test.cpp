// ORRELIN_FILL chooses the default fill path. The variable is read once per process, so each case
// runs this test binary again as a child with the variable set: started with
// ORRELIN_FILL_REPORT=1, the binary prints the default path and device_init's, then ends before
// any test runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster/device.h"
#include "raster/fill_path.h"

#if defined(__linux__)
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
extern char **environ;
#endif

using namespace orrelin;

namespace {

// The child's side: "<default path> <device_init's path>" on stdout.
[[maybe_unused]] const bool reported = [] {
    if (std::getenv("ORRELIN_FILL_REPORT") == nullptr) return false;
    Device d;
    device_init(&d, 1, 1, nullptr);
    std::printf("%s %s\n", fill_path_name(fill_path_default()), fill_path_name(d.fill));
    device_release(&d);
    std::fflush(stdout);
    std::_Exit(0);
}();

#if defined(__linux__)

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Child {
    int status = -1;
    std::string out, err;
};

// Runs this binary with ORRELIN_FILL set to value (unset for null) and the rest of the
// environment as it is.
Child run_child(const char *value) {
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        const std::string entry = *e;
        if (entry.rfind("ORRELIN_FILL=", 0) != 0 && entry.rfind("ORRELIN_FILL_REPORT=", 0) != 0)
            env.push_back(entry);
    }
    if (value) env.push_back(std::string("ORRELIN_FILL=") + value);
    env.push_back("ORRELIN_FILL_REPORT=1");
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    char dir_template[] = "/tmp/orrelin-fill-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    const std::string out_path = dir + "/out", err_path = dir + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    char self[] = "/proc/self/exe";
    char *argv[] = {self, nullptr};
    Child child;
    pid_t pid;
    if (posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) == 0 &&
        waitpid(pid, &child.status, 0) == pid) {
        child.out = read_file(out_path);
        child.err = read_file(err_path);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    rmdir(dir.c_str());
    return child;
}

TEST(FillPathDefault, FollowsOrrelinFill) {
    const char *fastest =
        fill_path_name(fill_path_available(FILL_AVX2) ? FILL_AVX2 : FILL_PORTABLE);
    const bool avx2 = fill_path_available(FILL_AVX2);
    const struct {
        const char *value; // null: unset
        const char *path;  // the default the child reports
        bool complaint;    // one line on stderr
    } cases[] = {
        {nullptr, fastest, false},       {"reference", "reference", false},
        {"portable", "portable", false}, {"avx2", avx2 ? "avx2" : fastest, !avx2},
        {"bogus", fastest, true},        {"", fastest, true},
        {"Reference", fastest, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "ORRELIN_FILL=" << (c.value ? c.value : "(unset)"));
        const Child child = run_child(c.value);
        ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.err;
        EXPECT_EQ(child.out, std::string(c.path) + " " + c.path + "\n");
        if (!c.complaint) {
            EXPECT_EQ(child.err, "");
            continue;
        }
        // One line that names the value and the path used instead.
        const std::string line = child.err;
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        EXPECT_EQ(line.rfind(std::string("ORRELIN_FILL=") + c.value, 0), 0u) << line;
        EXPECT_NE(line.find(std::string("filling with ") + fastest), std::string::npos) << line;
    }
}

#else

TEST(FillPathDefault, FollowsOrrelinFill) {
    GTEST_SKIP() << "starts itself again through /proc/self/exe, which only Linux has";
}

#endif

} // namespace
