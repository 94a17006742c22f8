#pragma once

// A Wayland compositor of the test's own: sway on its headless backend with the pixman renderer,
// in a runtime folder of its own, so tests run side by side. sway refuses to run as root, so a
// root test runs it as the unprivileged user "nobody" (through setpriv); clients (the demo, wtype,
// grim, swaymsg) connect from the test's own user. The window the demo opens floats at the
// output's top-left corner without a border, where a screenshot of 960 x 720 pixels is its
// whole client area.

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/process.h"

class SwaySession {
  public:
    SwaySession() = default;
    SwaySession(const SwaySession &) = delete;
    SwaySession &operator=(const SwaySession &) = delete;
    ~SwaySession() {
        sway_.kill();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Starts the compositor; on false, why() says what was missing.
    bool start() {
        if (!*ORRELIN_SWAY || !*ORRELIN_SWAYMSG || !*ORRELIN_WTYPE || !*ORRELIN_GRIM)
            return fail("sway, swaymsg, wtype or grim is not installed");
        if (getuid() == 0 && !*ORRELIN_SETPRIV) return fail("no setpriv to leave root with");
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (uid == 0) {
            const passwd *nobody = getpwnam("nobody");
            if (!nobody || nobody->pw_uid == 0) return fail("no unprivileged user to run sway as");
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
        }
        char name[] = "/tmp/orrelin-sway-XXXXXX";
        if (!mkdtemp(name)) return fail("no temporary folder");
        folder_ = name;
        runtime_ = folder_ / "run";
        std::filesystem::create_directory(runtime_);
        std::ofstream(folder_ / "config") << "xwayland disable\n"
                                             "default_border none\n"
                                             "default_floating_border none\n"
                                             "focus_on_window_activation focus\n"
                                             "for_window [app_id=\"orrelin\"] move position 0 0\n"
                                             "output HEADLESS-1 mode 1280x1024\n";
        // The compositor's user owns its folders; the runtime folder is its alone.
        for (const auto &path : {folder_, runtime_, folder_ / "config"}) {
            if (chown(path.c_str(), uid, gid) != 0) return fail("cannot hand the folder to sway");
        }
        chmod(folder_.c_str(), 0755);
        chmod(runtime_.c_str(), 0700);

        std::vector<std::string> argv;
        if (getuid() == 0) {
            argv = {ORRELIN_SETPRIV, "--reuid=" + std::to_string(uid),
                    "--regid=" + std::to_string(gid), "--clear-groups", ORRELIN_SWAY};
        } else {
            argv = {ORRELIN_SWAY};
        }
        argv.insert(argv.end(), {"-c", (folder_ / "config").string()});
        if (!sway_.start(
                argv,
                environment({"HOME=" + folder_.string(), "XDG_RUNTIME_DIR=" + runtime_.string(),
                             "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                             "WLR_LIBINPUT_NO_DEVICES=1"}),
                -1, true)) {
            return fail("sway did not start");
        }
        // Ready once both its Wayland socket and its IPC socket are there.
        const auto deadline = Clock::now() + start_timeout;
        while (Clock::now() < deadline && (socket_.empty() || ipc_.empty())) {
            if (sway_.wait_exit(0s)) return fail("sway ended at its start");
            for (const auto &entry : std::filesystem::directory_iterator(runtime_)) {
                const std::string file = entry.path().filename().string();
                if (!entry.is_socket()) continue;
                if (file.rfind("wayland-", 0) == 0) socket_ = file;
                if (file.rfind("sway-ipc.", 0) == 0) ipc_ = entry.path().string();
            }
            std::this_thread::sleep_for(20ms);
        }
        if (socket_.empty() || ipc_.empty()) return fail("sway made no sockets");
        return true;
    }

    const std::string &why() const { return why_; }

    // The environment of a client of this compositor (and of no X server).
    std::vector<std::string> client_environment(const std::vector<std::string> &extra = {}) const {
        std::vector<std::string> env =
            environment({"XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY=" + socket_,
                         "SWAYSOCK=" + ipc_});
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // Runs a client to its end, its output into the file out (or away); whether it ended with 0.
    bool run(std::vector<std::string> argv, const std::string &out = "/dev/null") const {
        argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" > \"$ORRELIN_OUT\""});
        Process client;
        if (!client.start(argv, client_environment({"ORRELIN_OUT=" + out}))) return false;
        const auto status = client.wait_exit(exit_timeout);
        return status && *status == 0;
    }

    // The argument list of wtype for a press of the key (a keysym name) held for hold_ms. Each
    // wtype brings a keyboard of its own, and the press that makes it the seat's keyboard may
    // reach the window as a key already down when the focus came, which reads as up: a key the
    // window does not report goes first.
    static std::vector<std::string> hold(const std::string &key, int hold_ms) {
        return {ORRELIN_WTYPE,           "-k", "Hyper_L", "-s", "100", "-P", key, "-s",
                std::to_string(hold_ms), "-p", key};
    }

    // Presses the key and holds it for hold_ms, long enough for frames to see it down.
    bool press(const std::string &key, int hold_ms = 300) const { return run(hold(key, hold_ms)); }

    // Runs a sway command; its reply goes to the file out.
    bool command(const std::vector<std::string> &words,
                 const std::string &out = "/dev/null") const {
        std::vector<std::string> argv = {ORRELIN_SWAYMSG};
        argv.insert(argv.end(), words.begin(), words.end());
        return run(argv, out);
    }

    // The window tree as sway describes it (JSON).
    std::string tree() const {
        const std::string out = (folder_ / "tree.json").string();
        if (!command({"-t", "get_tree"}, out)) return "";
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The output's top-left width x height pixels as 0x00RRGGBB words, row 0 first; empty when
    // grim could not take them.
    std::vector<uint32_t> capture(int width, int height) const {
        const std::string out = (folder_ / "shot.ppm").string();
        const std::string area = "0,0 " + std::to_string(width) + "x" + std::to_string(height);
        if (!run({ORRELIN_GRIM, "-t", "ppm", "-g", area, out})) return {};
        std::ifstream in(out, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        if (magic != "P6" || w != width || h != height || max != 255) return {};
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        if (!in.read(reinterpret_cast<char *>(rgb.data()),
                     static_cast<std::streamsize>(rgb.size())))
            return {};
        std::vector<uint32_t> words(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < words.size(); ++i) {
            words[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        }
        return words;
    }

    // Ends the compositor at once, as when it crashes.
    void kill_now() { ::kill(sway_.pid(), SIGKILL); }

    const std::filesystem::path &folder() const { return folder_; }

  private:
    bool fail(const std::string &why) {
        why_ = why;
        return false;
    }

    Process sway_;
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    std::string socket_;
    std::string ipc_;
    std::string why_;
};
