#include "tools/frame.h"

#include "scene/scene.h"

using namespace orrelin;

void frame_render(Device *device, const FrameSettings *settings) {
    device_init(device, settings->width, settings->height, nullptr);
    if (settings->fill >= 0) device_set_fill(device, settings->fill);
    device_set_threads(device, settings->threads);
    device_set_clipping(device, settings->clipping);
    scene_make_checker(device);
    device_set_filter(device, settings->magnify, settings->minify);
    scene_render_frame(device, settings->mode, settings->angle, settings->distance);
}

void frame_render_model(Device *device, orrelin::ModelFrame *frame, const orrelin::Model *model,
                        const ModelFrameSettings *settings) {
    device_init(device, settings->width, settings->height, nullptr);
    if (settings->fill >= 0) device_set_fill(device, settings->fill);
    device_set_threads(device, settings->threads);
    device_set_clipping(device, settings->clipping);
    orrelin::model_frame_init(frame, model);
    orrelin::model_render_frame(device, frame, settings->mode, &settings->view);
}

size_t frame_raw_size(const Device *device) {
    return 4 * static_cast<size_t>(device->width) * static_cast<size_t>(device->height);
}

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
