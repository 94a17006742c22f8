#include "demo/demo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

    if (screen_open(960, 720, L"Orrelin v1.0") != 0) return -1;

    Device window, samples;
    device_init(&window, 960, 720, screen_pixels);
    // The frame is drawn where it is shown, or, antialiased, on samples made once here.
    Device *target = &window;
    if (n > 1) {
        device_init(&samples, 960 * n, 720 * n, nullptr);
        target = &samples;
    }
    device_set_threads(target, threads_from_environment());
    device_set_clipping(target, CLIP_CUT);
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, model);

    while (screen_exit == 0 && screen_keys[KEY_ESCAPE] == 0) {
        screen_pump();
        if (screen_keys[KEY_UP]) view.zoom = view.zoom + 0.01f;
        if (screen_keys[KEY_DOWN]) view.zoom = view.zoom - 0.01f;
        // Never through the model's centre and out the other side: the zoom stays positive.
        if (view.zoom < 0.05f) view.zoom = 0.05f;
        if (screen_keys[KEY_LEFT]) view.yaw = view.yaw + 0.01f;
        if (screen_keys[KEY_RIGHT]) view.yaw = view.yaw - 0.01f;
        step_mode(&mode_index, &space_latch);
        orrelin::model_render_frame(target, &frame, states[mode_index], &view);
        if (target != &window) orrelin::frame_resolve(target, n, false, &window);
        screen_present();
        screen_sleep(1);
    }
    if (target != &window) device_release(target);
    device_release(&window);
    return 0;
}
