// The model viewer in a Wayland session: a headless sway of the test's own tiles the resizable
// window over the whole output, a virtual pointer on the test's own connection drags and turns the
// wheel, and sway floats and resizes the window; every frame, read back with grim, is the frame
// orrelin-frame draws at the window's size of the view the viewer's moves give, to the bit.

#include <gtest/gtest.h>

#include <wayland-client.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/viewer.h"
#include "model/model.h"
#include "raster/device.h"
#include "tests/screen/sway_session.h"
#include "tools/frame.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

using namespace orrelin;

namespace {

// The output the session makes, the tiled window's size.
constexpr int output_width = 1280;
constexpr int output_height = 1024;
constexpr uint32_t evdev_button_left = 0x110; // linux/input-event-codes.h

// The test's pointer: a connection of its own, its seat and a virtual pointer.
struct Pointer {
    wl_display *display = nullptr;
    wl_seat *seat = nullptr;
    zwlr_virtual_pointer_manager_v1 *manager = nullptr;
    zwlr_virtual_pointer_v1 *pointer = nullptr;
    uint32_t time = 0;

    ~Pointer() {
        if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
        if (manager) zwlr_virtual_pointer_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (display) wl_display_disconnect(display);
    }

    bool connect(const SwaySession &sway) {
        for (const std::string &variable : sway.client_environment()) {
            const size_t equals = variable.find('=');
            const std::string name = variable.substr(0, equals);
            if (name == "XDG_RUNTIME_DIR" || name == "WAYLAND_DISPLAY")
                setenv(name.c_str(), variable.c_str() + equals + 1, 1);
        }
        display = wl_display_connect(nullptr);
        unsetenv("WAYLAND_DISPLAY");
        if (!display) return false;
        wl_registry *registry = wl_display_get_registry(display);
        static const wl_registry_listener listener = {
            [](void *data, wl_registry *r, uint32_t name, const char *interface, uint32_t) {
                auto *p = static_cast<Pointer *>(data);
                if (std::strcmp(interface, wl_seat_interface.name) == 0 && !p->seat) {
                    p->seat =
                        static_cast<wl_seat *>(wl_registry_bind(r, name, &wl_seat_interface, 1));
                } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) ==
                           0) {
                    p->manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
                        wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
                }
            },
            [](void *, wl_registry *, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        if (!seat || !manager) return false;
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
        return true;
    }

    void frame() {
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    }

    void move_to(int x, int y) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, ++time, static_cast<uint32_t>(x),
                                                static_cast<uint32_t>(y), output_width,
                                                output_height);
        frame();
    }

    void button(bool down) {
        zwlr_virtual_pointer_v1_button(pointer, ++time, evdev_button_left,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
        frame();
    }

    // Notches away from the user, one a frame, as a wheel sends them.
    void wheel_away(int notches) {
        for (int i = 0; i < notches; ++i) {
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, ++time, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(-15), -1);
            frame();
        }
    }
};

// orrelin-frame's frame of the model in its default mode from view, at width x height.
std::vector<uint32_t> tool_frame(const Model *model, const ModelView &view, int width, int height) {
    Device device;
    ModelFrame frame;
    const ModelFrameSettings settings = {model_default_mode(model), view, width, height};
    frame_render_model(&device, &frame, model, &settings);
    std::vector<uint32_t> pixels(device.frame_rows[0],
                                 device.frame_rows[0] + static_cast<size_t>(width) * height);
    device_release(&device);
    return pixels;
}

class ViewerOnWayland : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!sway_.start()) GTEST_SKIP() << "no headless sway: " << sway_.why();
    }

    // Waits until the output's top-left width x height pixels are exactly the expected frame.
    void expect_frame(const std::vector<uint32_t> &expected, int width, int height,
                      const char *what) {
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
            ASSERT_FALSE(demo_.wait_exit(0s).has_value()) << what << ": the viewer ended";
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(differing, 0u) << what << ": pixels differing from orrelin-frame's";
    }

    SwaySession sway_;
    Process demo_; // declared last, so it ends before the compositor
};

TEST_F(ViewerOnWayland, TiledDraggedZoomedAndResizedFramesAreTheToolsFrames) {
    const std::string path = ORRELIN_SOURCE_DIR "/tests/models/crate.obj";
    Model model;
    std::string error;
    ASSERT_TRUE(model_load(&model, path.c_str(), &error)) << error;
    // sway draws the cursor into the output grim reads: hidden once the pointer rests.
    ASSERT_TRUE(sway_.command({"seat", "*", "hide_cursor", "100"}));
    // The pointer first, so that the seat has one when the viewer asks for it.
    Pointer pointer;
    ASSERT_TRUE(pointer.connect(sway_)) << "no virtual pointer";
    pointer.move_to(400, 300);
    ASSERT_TRUE(demo_.start({ORRELIN_DEMO, "--model", path}, sway_.client_environment()));
    ModelView view;
    // Resizable, so tiled: the window takes the whole output.
    expect_frame(tool_frame(&model, view, output_width, output_height), output_width, output_height,
                 "the tiled window");

    pointer.button(true);
    pointer.move_to(460, 330);
    pointer.button(false);
    const ViewerInput drag = {0, 0, 0, 0, 60, 30, 0};
    viewer_update(&view, &drag, 0);
    expect_frame(tool_frame(&model, view, output_width, output_height), output_width, output_height,
                 "after the drag");

    pointer.wheel_away(2);
    const ViewerInput wheel = {0, 0, 0, 0, 0, 0, 2};
    viewer_update(&view, &wheel, 0);
    expect_frame(tool_frame(&model, view, output_width, output_height), output_width, output_height,
                 "after two wheel steps");

    ASSERT_TRUE(
        sway_.command({"[app_id=\"orrelin\"]", "floating", "enable,", "resize", "set", "width",
                       "640", "px", "height", "400", "px,", "move", "position", "0", "0"}));
    expect_frame(tool_frame(&model, view, 640, 400), 640, 400, "floating at 640 x 400");

    EXPECT_TRUE(sway_.press("Escape"));
    const auto status = demo_.wait_exit(exit_timeout);
    ASSERT_TRUE(status.has_value()) << "the viewer is still running after Escape";
    EXPECT_EQ(*status, 0);
}

} // namespace
