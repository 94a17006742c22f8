#pragma once

// Helpers for tests that run X clients against their own Xvfb: a server on a display it picks
// itself. What a client does to a window is in x_helpers.h, the processes in process.h.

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
#include "tests/screen/process.h"
#include "tests/screen/x_helpers.h"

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
