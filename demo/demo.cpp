#include "demo/demo.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>

#include "demo/viewer.h"
#include "model/frame_resolve.h"
#include "model/model_view.h"
#include "raster/device.h"
#include "scene/scene.h"
#include "screen/keys.h"
#include "screen/screen.h"

using namespace orrelin;

namespace {

// ORRELIN_THREADS, the device's drawing threads: unset, one; a whole number from 1 to
// DEVICE_MAX_THREADS as given; anything else, one line on stderr and one thread.
int threads_from_environment() {
    const char *value = std::getenv("ORRELIN_THREADS");
    if (value == nullptr) return 1;
    char *end = nullptr;
    errno = 0;
    const long n = std::strtol(value, &end, 10);
    if (*value >= '0' && *value <= '9' && *end == '\0' && errno == 0 && n >= 1 &&
        n <= DEVICE_MAX_THREADS)
        return static_cast<int>(n);
    std::fprintf(stderr,
                 "ORRELIN_THREADS=%s is not a whole number from 1 to %d; drawing on one thread\n",
                 value, DEVICE_MAX_THREADS);
    return 1;
}

// Space: the next of the three draw modes, once per press.
void step_mode(int *mode_index, int *space_latch) {
    if (screen_keys[KEY_SPACE]) {
        if (*space_latch == 0) {
            *space_latch = 1;
            if (++*mode_index == 3) *mode_index = 0;
        }
    } else {
        *space_latch = 0;
    }
}

double steady_seconds(void *) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The viewer's devices at the window's size now: the window's over its pixel memory and, when
// antialiased, the samples, n times larger on each side. Returns the one frames are drawn on.
Device *viewer_devices(Device *window, Device *samples, int n, int threads) {
    device_init(window, screen_width, screen_height, screen_pixels);
    Device *target = window;
    if (n > 1) {
        device_init(samples, screen_width * n, screen_height * n, nullptr);
        target = samples;
    }
    device_set_threads(target, threads);
    device_set_clipping(target, CLIP_CUT);
    return target;
}

void viewer_release(Device *window, Device *target) {
    if (target != window) device_release(target);
    device_release(window);
}

} // namespace

int demo_run() {
    const int states[3] = {MODE_WIREFRAME, MODE_TEXTURE, MODE_COLOR};
    int mode_index = 0;
    int space_latch = 0;
    float angle = 1.0f;
    float distance = 3.5f;

    if (screen_open(960, 720, L"Orrelin v1.0") != 0) return -1;

    Device device;
    device_init(&device, 960, 720, screen_pixels);
    device_set_threads(&device, threads_from_environment());
    scene_place_camera(&device, 3, 0, 0);
    scene_make_checker(&device);
    device.mode = states[0];

    while (screen_exit == 0 && screen_keys[KEY_ESCAPE] == 0) {
        screen_pump();
        device_clear(&device, 1);
        // The camera is placed before the keys are read, so a distance change shows a frame late.
        scene_place_camera(&device, distance, 0, 0);
        if (screen_keys[KEY_UP]) distance = distance - 0.01f;
        if (screen_keys[KEY_DOWN]) distance = distance + 0.01f;
        if (screen_keys[KEY_LEFT]) angle = angle + 0.01f;
        if (screen_keys[KEY_RIGHT]) angle = angle - 0.01f;
        if (screen_keys[KEY_SPACE]) {
            if (space_latch == 0) {
                space_latch = 1;
                if (++mode_index == 3) mode_index = 0;
                device.mode = states[mode_index];
            }
        } else {
            space_latch = 0;
        }
        scene_draw_cube(&device, angle);
        screen_present();
        screen_sleep(1);
    }
    // Nothing of the device outlives the loop: its threads end and its block is freed. The
    // window stays open for the caller.
    device_release(&device);
    return 0;
}

int demo_run_model(const orrelin::Model *model, const DemoModelOptions *options) {
    const int states[3] = {MODE_WIREFRAME, MODE_TEXTURE, MODE_COLOR};
    int mode_index = orrelin::model_default_mode(model) == MODE_TEXTURE ? 1 : 2;
    int space_latch = 0;
    const DemoModelOptions defaults;
    if (!options) options = &defaults;
    orrelin::ModelView view = options->view;
    if (view.background == orrelin::MODEL_BACKGROUND_NONE) {
        view.background = orrelin::MODEL_BACKGROUND_COLOR;
        view.background_color = 0;
    }
    const int n = options->antialias > 1 ? options->antialias : 1;

    double (*clock)(void *) = options->clock ? options->clock : steady_seconds;

    screen_resizable = 1;
    const int opened = screen_open(960, 720, L"Orrelin v1.0");
    screen_resizable = 0;
    if (opened != 0) return -1;

    const int threads = threads_from_environment();
    Device window, samples;
    // The frame is drawn where it is shown, or, antialiased, on samples made here.
    Device *target = viewer_devices(&window, &samples, n, threads);
    // The pixel memory the devices draw into, or null when there are none.
    const uint32_t *drawn_on = screen_pixels;
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, model);
    double last = clock(options->clock_user);

    while (screen_exit == 0 && screen_keys[KEY_ESCAPE] == 0) {
        screen_pump();
        // A resized window has new pixel memory; the devices follow it before anything is drawn.
        // A resize that found no memory leaves none to draw into until a later one.
        if (screen_pixels != drawn_on || screen_width != window.width ||
            screen_height != window.height) {
            if (drawn_on) viewer_release(&window, target);
            if (screen_pixels) target = viewer_devices(&window, &samples, n, threads);
            drawn_on = screen_pixels;
        }
        const double now = clock(options->clock_user);
        const orrelin::ViewerInput input = {screen_keys[KEY_LEFT], screen_keys[KEY_RIGHT],
                                            screen_keys[KEY_UP],   screen_keys[KEY_DOWN],
                                            screen_drag_x,         screen_drag_y,
                                            screen_wheel};
        screen_drag_x = screen_drag_y = screen_wheel = 0;
        orrelin::viewer_update(&view, &input, static_cast<float>(now - last));
        last = now;
        step_mode(&mode_index, &space_latch);
        if (drawn_on) {
            orrelin::model_render_frame(target, &frame, states[mode_index], &view);
            if (target != &window) orrelin::frame_resolve(target, n, false, &window);
        }
        screen_present();
        screen_sleep(1);
    }
    if (drawn_on) viewer_release(&window, target);
    return 0;
}
