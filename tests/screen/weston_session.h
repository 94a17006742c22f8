#pragma once

// A second Wayland compositor of the test's own: weston on its headless backend with the pixman
// renderer, or nested in another compositor (its Wayland backend, a window there, which brings
// that compositor's seat and so a keyboard a test can type on), and its desktop shell, its one
// output exactly the demo's 960 x 720, without a panel or animations, so that the window fills it
// from the top-left corner. (Its kiosk shell maps no window on a backend without a seat.) It runs
// in a runtime folder of its own, as the unprivileged user "nobody" (through setpriv) when the test
// runs as root, with its debug protocols on: then any client may take screenshots through
// weston_screenshooter, which the test does on a connection of its own, and weston-debug prints the
// scene graph. weston offers no wlr-screencopy (grim's protocol), and its own weston-screenshooter
// writes a PNG whose alpha is the buffer's unused top byte, 0 in the demo's XRGB pixels, which
// leaves every pixel black; so the test reads the shot's words itself.

#include <pwd.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/screen/process.h"
#include "weston-screenshooter-client-protocol.h"

class WestonSession {
  public:
    static constexpr int width = 960;
    static constexpr int height = 720;

    WestonSession() = default;
    WestonSession(const WestonSession &) = delete;
    WestonSession &operator=(const WestonSession &) = delete;
    ~WestonSession() {
        disconnect();
        weston_.kill();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Starts the compositor and the test's connection to it: headless, or nested in the
    // compositor whose clients have the environment parent. On false, why() says what failed.
    bool start(const std::vector<std::string> &parent = {}) {
        if (!*ORRELIN_WESTON || !*ORRELIN_WESTON_DEBUG)
            return fail("weston or weston-debug is not installed");
        if (getuid() == 0 && !*ORRELIN_SETPRIV) return fail("no setpriv to leave root with");
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (uid == 0) {
            const passwd *nobody = getpwnam("nobody");
            if (!nobody || nobody->pw_uid == 0)
                return fail("no unprivileged user to run weston as");
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
        }
        char name[] = "/tmp/orrelin-weston-XXXXXX";
        if (!mkdtemp(name)) return fail("no temporary folder");
        folder_ = name;
        runtime_ = folder_ / "run";
        std::filesystem::create_directory(runtime_);
        std::ofstream(folder_ / "weston.ini") << "[shell]\n"
                                                 "panel-position=none\n"
                                                 "background-color=0xff000000\n"
                                                 "locking=false\n"
                                                 "animation=none\n"
                                                 "close-animation=none\n"
                                                 "startup-animation=none\n"
                                                 "focus-animation=none\n";
        for (const auto &path : {folder_, runtime_, folder_ / "weston.ini"}) {
            if (chown(path.c_str(), uid, gid) != 0) return fail("cannot hand the folder to weston");
        }
        chmod(folder_.c_str(), 0755);
        chmod(runtime_.c_str(), 0700);

        std::vector<std::string> argv;
        if (getuid() == 0) {
            argv = {ORRELIN_SETPRIV, "--reuid=" + std::to_string(uid),
                    "--regid=" + std::to_string(gid), "--clear-groups", ORRELIN_WESTON};
        } else {
            argv = {ORRELIN_WESTON};
        }
        // The parent's socket by its whole path, as weston's own runtime folder is another.
        std::string parent_runtime, parent_socket;
        for (const std::string &variable : parent) {
            if (variable.rfind("XDG_RUNTIME_DIR=", 0) == 0) parent_runtime = variable.substr(16);
            if (variable.rfind("WAYLAND_DISPLAY=", 0) == 0) parent_socket = variable.substr(16);
        }
        std::vector<std::string> env = {"HOME=" + folder_.string(),
                                        "XDG_RUNTIME_DIR=" + runtime_.string()};
        if (!parent.empty())
            env.push_back("WAYLAND_DISPLAY=" + parent_runtime + "/" + parent_socket);
        argv.insert(
            argv.end(),
            {parent.empty() ? "--backend=headless-backend.so" : "--backend=wayland-backend.so",
             "--use-pixman", "--width=" + std::to_string(width),
             "--height=" + std::to_string(height), "--shell=desktop-shell.so",
             "--config=" + (folder_ / "weston.ini").string(), "--idle-time=0", "--debug",
             "--socket=" + socket_, "--log=" + (folder_ / "weston.log").string()});
        if (!weston_.start(argv, environment(env), -1, true)) {
            return fail("weston did not start");
        }
        const auto deadline = Clock::now() + start_timeout;
        while (Clock::now() < deadline && !connect()) {
            if (weston_.wait_exit(0s)) return fail("weston ended at its start");
            std::this_thread::sleep_for(20ms);
        }
        if (!display_) return fail("weston made no socket");
        if (!shm_ || !output_ || !shooter_) return fail("weston offers no screenshots");
        return true;
    }

    const std::string &why() const { return why_; }

    // Whether weston offers the global interface.
    bool offers(const std::string &interface) const { return globals_.count(interface) != 0; }

    // The environment of a client of this compositor (and of no X server).
    std::vector<std::string> client_environment(const std::vector<std::string> &extra = {}) const {
        std::vector<std::string> env =
            environment({"XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY=" + socket_});
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // The output's pixels as 0x00RRGGBB words, row 0 first; empty when the shot failed.
    std::vector<uint32_t> capture() {
        if (!display_) return {};
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        const int fd = memfd_create("orrelin-test-shot", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            if (fd >= 0) close(fd);
            return {};
        }
        void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool *pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
        wl_buffer *buffer =
            wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        shot_done_ = false;
        weston_screenshooter_take_shot(shooter_, output_, buffer);
        const auto deadline = Clock::now() + frame_timeout;
        while (!shot_done_ && Clock::now() < deadline && wl_display_roundtrip(display_) != -1) {
            if (!shot_done_) std::this_thread::sleep_for(5ms);
        }
        std::vector<uint32_t> words;
        if (shot_done_ && memory != MAP_FAILED) {
            const auto *pixels = static_cast<const uint32_t *>(memory);
            words.assign(pixels, pixels + static_cast<size_t>(width) * height);
            // The top byte is the buffer's unused one.
            for (uint32_t &w : words) w &= 0xFFFFFF;
        }
        wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED) munmap(memory, bytes);
        return words;
    }

    // weston's scene graph as weston-debug prints it: its outputs, layers and their windows.
    std::string scene_graph() const {
        const std::string out = (folder_ / "scene.txt").string();
        Process debug;
        if (!debug.start({"/bin/sh", "-c", "exec \"$0\" scene-graph > \"$ORRELIN_OUT\"",
                          ORRELIN_WESTON_DEBUG},
                         client_environment({"ORRELIN_OUT=" + out})) ||
            debug.wait_exit(exit_timeout) != 0)
            return "";
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Ends weston as its user would (SIGTERM): it closes every client's connection.
    void end() {
        disconnect();
        weston_.kill();
    }

    const std::filesystem::path &folder() const { return folder_; }

  private:
    bool fail(const std::string &why) {
        why_ = why;
        return false;
    }

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t) {
        auto *s = static_cast<WestonSession *>(data);
        s->globals_.insert(interface);
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && !s->shm_) {
            s->shm_ = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !s->output_) {
            s->output_ =
                static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        } else if (std::strcmp(interface, weston_screenshooter_interface.name) == 0) {
            s->shooter_ = static_cast<weston_screenshooter *>(
                wl_registry_bind(registry, name, &weston_screenshooter_interface, 1));
            weston_screenshooter_add_listener(s->shooter_, &shooter_listener, s);
        }
    }
    static void global_remove(void *, wl_registry *, uint32_t) {}
    static void shot_done(void *data, weston_screenshooter *) {
        static_cast<WestonSession *>(data)->shot_done_ = true;
    }
    static constexpr wl_registry_listener registry_listener = {global, global_remove};
    static constexpr weston_screenshooter_listener shooter_listener = {shot_done};

    // The test's own connection, once weston's socket takes it, and the globals it offers.
    bool connect() {
        if (!std::filesystem::exists(runtime_ / socket_)) return false;
        display_ = wl_display_connect((runtime_ / socket_).c_str());
        if (!display_) return false;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registry_listener, this);
        wl_display_roundtrip(display_);
        return true;
    }

    void disconnect() {
        if (!display_) return;
        if (shooter_) weston_screenshooter_destroy(shooter_);
        if (output_) wl_output_destroy(output_);
        if (shm_) wl_shm_destroy(shm_);
        wl_registry_destroy(registry_);
        wl_display_disconnect(display_);
        display_ = nullptr;
        registry_ = nullptr;
        shm_ = nullptr;
        output_ = nullptr;
        shooter_ = nullptr;
    }

    Process weston_;
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    const std::string socket_ = "wayland-weston";
    std::string why_;
    wl_display *display_ = nullptr;
    wl_registry *registry_ = nullptr;
    wl_shm *shm_ = nullptr;
    wl_output *output_ = nullptr;
    weston_screenshooter *shooter_ = nullptr;
    bool shot_done_ = false;
    std::set<std::string> globals_;
};
