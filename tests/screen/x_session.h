#pragma once

// Helpers for tests that run X clients against their own Xvfb: processes ended by their pid and a
// server on a display it picks itself. What a client does to a window is in x_helpers.h.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/demo/frame_reference.h"
#include "tests/screen/x_helpers.h"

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

// The test's own environment without DISPLAY, plus the given variables.
inline std::vector<std::string> environment(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// An X server on a display it picks itself, so tests can run side by side: an Xvfb, or the
// TigerVNC server for a screen whose default visual has depth 32, which Xvfb does not offer.
class XServer {
  public:
    bool start(const std::string &screen, const std::vector<std::string> &extra = {}) {
        std::vector<std::string> argv = {ORRELIN_XVFB, "-screen", "0", screen};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return start_server(argv);
    }

    // A width x height screen of depth 32 with no VNC port (Xtigervnc, when installed).
    bool start_depth_32(const std::string &size) {
        return start_server({ORRELIN_XTIGERVNC, "-geometry", size, "-depth", "32", "-SecurityTypes",
                             "None", "-rfbport", "-1"});
    }

    const std::string &name() const { return name_; }

  private:
    // Starts the server, which writes its display number to a pipe once it takes connections.
    bool start_server(std::vector<std::string> argv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        const std::vector<std::string> common = {"-displayfd", std::to_string(fds[1]), "-nolisten",
                                                 "tcp", "-noreset"};
        argv.insert(argv.begin() + 1, common.begin(), common.end());
        bool started = process_.start(argv, environment({}), fds[1], true);
        close(fds[1]);
        std::string number;
        auto deadline = Clock::now() + start_timeout;
        while (started && Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd fd = {fds[0], POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) continue;
            char buffer[32];
            ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n <= 0) break;
            number.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        name_.assign(1, ':');
        name_.append(number, 0, number.find('\n'));
        return true;
    }

    Process process_;
    std::string name_;
};

// Pixels of the window's top-left FrameReference-sized area that differ from the expected frame;
// all of them when it cannot be read.
inline size_t differing_pixels(Display *d, Window w, const std::vector<uint32_t> &expected) {
    XPixels shown;
    if (!x_capture(d, w, FrameReference::width, FrameReference::height, &shown))
        return expected.size();
    size_t first = 0;
    return x_differing_pixels(shown.words, expected, &first);
}
