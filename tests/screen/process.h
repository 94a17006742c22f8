#pragma once

// Processes that window tests start (servers, compositors, the demo, the clients that drive
// them), each ended by its pid, and the environment they start with.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous, for sanitizer builds on a busy machine; every wait polls and returns as soon as it can.
constexpr auto start_timeout = 30s;
constexpr auto exit_timeout = 20s;
constexpr auto frame_timeout = 20s;

// A process started by the test; the destructor ends it by its pid if it still runs.
class Process {
  public:
    Process() = default;
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    ~Process() { kill(); }

    // Starts argv[0] with exactly env; keep_fd stays open in the child; quiet sends its output
    // away.
    bool start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
               int keep_fd = -1, bool quiet = false) {
        std::vector<char *> args, vars;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        for (const auto &v : env) vars.push_back(const_cast<char *>(v.c_str()));
        args.push_back(nullptr);
        vars.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
            if (quiet) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(null, 2);
            }
            execve(args[0], args.data(), vars.data());
            _exit(127);
        }
        return pid_ > 0;
    }

    // The exit status (128 + the signal if one ended it), or nothing while it still runs.
    std::optional<int> wait_exit(Clock::duration timeout) {
        auto deadline = Clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    // Asks it to end (so a server removes its socket and lock), then ends it for sure.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (wait_exit(3s)) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// The test's own environment without the variables that pick a window system (DISPLAY,
// WAYLAND_DISPLAY, ORRELIN_SCREEN) or have it named (ORRELIN_VERBOSE), plus the given variables.
inline std::vector<std::string> environment(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "ORRELIN_SCREEN=", 15) != 0 &&
            std::strncmp(*e, "ORRELIN_VERBOSE=", 16) != 0)
            env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}
