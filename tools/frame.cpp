/*
 * Draws one frame, of the demo cube or of a model, and turns a finished framebuffer into plain
 * bytes. Both render functions take the same path: sample_target picks the device to draw on, the
 * settings and the drawing go to that target, and finish_samples brings the result into the
 * caller's device. The pack functions then read that device row by row and leave it unchanged.
 */
#include "tools/frame.h"

#include "model/frame_resolve.h"
#include "scene/scene.h"

using namespace orrelin;

namespace {

// The device a frame is drawn on: device itself, or with antialiasing samples, made N times
// larger on each side.
Device *sample_target(Device *device, Device *samples, int width, int height, int antialias) {
    // Needed with antialiasing too, as this device receives the resolved frame. At 320x200 with
    // antialias 4, samples becomes 1280x800.
    device_init(device, width, height, nullptr);
    if (antialias <= 1) return device;
    device_init(samples, width * antialias, height * antialias, nullptr);
    return samples;
}

void finish_samples(Device *device, Device *target, int antialias, int background) {
    frame_resolve(target, antialias > 1 ? antialias : 1, background == MODEL_BACKGROUND_NONE,
                  device);
    // Without antialiasing target is the caller's own device, which has to outlive this call; only
    // the larger one is released.
    if (target != device) device_release(target);
}

} // namespace

void frame_render(Device *device, const FrameSettings *settings) {
    Device samples;
    Device *target =
        sample_target(device, &samples, settings->width, settings->height, settings->antialias);
    if (settings->fill >= 0) device_set_fill(target, settings->fill);
    device_set_threads(target, settings->threads);
    device_set_clipping(target, settings->clipping);
    scene_make_checker(target);
    device_set_filter(target, settings->magnify, settings->minify);
    if (settings->background == MODEL_BACKGROUND_RAMP) {
        scene_render_frame(target, settings->mode, settings->angle, settings->distance);
    } else {
        // Mode and background are stored on target ahead of the clear and the cube, since neither
        // call is passed them.
        target->mode = settings->mode;
        target->background = settings->background == MODEL_BACKGROUND_NONE
                                 ? MODEL_CLEAR_NONE
                                 : settings->background_color;
        device_clear(target, 0);
        scene_place_camera(target, settings->distance, 0, 0);
        scene_draw_cube(target, settings->angle);
    }
    finish_samples(device, target, settings->antialias, settings->background);
}

void frame_render_model(Device *device, orrelin::ModelFrame *frame, const orrelin::Model *model,
                        const ModelFrameSettings *settings) {
    Device samples;
    Device *target =
        sample_target(device, &samples, settings->width, settings->height, settings->antialias);
    if (settings->fill >= 0) device_set_fill(target, settings->fill);
    device_set_threads(target, settings->threads);
    device_set_clipping(target, settings->clipping);
    orrelin::model_frame_init(frame, model);
    // The view goes along even with a camera, and its background still decides below whether the
    // frame resolves as transparent.
    if (settings->camera)
        orrelin::model_render_camera_view(target, frame, settings->mode, settings->camera,
                                          &settings->view);
    else
        orrelin::model_render_frame(target, frame, settings->mode, &settings->view);
    finish_samples(device, target, settings->antialias, settings->view.background);
}

size_t frame_raw_size(const Device *device) {
    // Widened before multiplying: a 32768x32768 frame needs 4294967296 bytes, more than a 32-bit
    // int holds.
    return 4 * static_cast<size_t>(device->width) * static_cast<size_t>(device->height);
}

// out must have room for frame_raw_size bytes, as nothing here checks it. Shifting the bytes out
// makes the order the same on any host: 0x00102030 becomes 30 20 10 00.
void frame_pack_raw(const Device *device, unsigned char *out) {
    for (int y = 0; y < device->height; y++) {
        const uint32_t *row = device->frame_rows[y];
        for (int x = 0; x < device->width; x++) {
            uint32_t p = row[x];
            *out++ = static_cast<unsigned char>(p);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p >> 16);
            *out++ = static_cast<unsigned char>(p >> 24);
        }
    }
}

size_t frame_rgb_size(const Device *device) {
    return 3 * static_cast<size_t>(device->width) * static_cast<size_t>(device->height);
}

// Red comes first and the top byte is dropped, so 0x00102030 becomes 10 20 30, with no padding
// between rows.
void frame_pack_rgb(const Device *device, unsigned char *out) {
    for (int y = 0; y < device->height; y++) {
        const uint32_t *row = device->frame_rows[y];
        for (int x = 0; x < device->width; x++) {
            uint32_t p = row[x];
            *out++ = static_cast<unsigned char>(p >> 16);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p);
        }
    }
}

// Needs as many bytes as frame_raw_size gives, but in another order: 0x80102030 becomes 10 20 30
// 80. The colour bytes are copied as they are, neither multiplied nor divided by alpha.
void frame_pack_rgba(const Device *device, unsigned char *out) {
    for (int y = 0; y < device->height; y++) {
        const uint32_t *row = device->frame_rows[y];
        for (int x = 0; x < device->width; x++) {
            uint32_t p = row[x];
            *out++ = static_cast<unsigned char>(p >> 16);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p);
            *out++ = static_cast<unsigned char>(p >> 24);
        }
    }
}
