#pragma once

#include <cstddef>
#include <cstdint>

#include "model/model.h"
#include "model/model_draw.h"
#include "model/model_view.h"
#include "raster/device.h"

// What one frame shows: the draw mode flags, the cube's angle in radians, the camera's distance
// on the x axis and the frame size in pixels.
struct FrameSettings {
    int mode;
    float angle;
    float distance;
    int width;
    int height;
    int fill = -1;   // a FillPath, or -1 for the device's default
    int threads = 1; // drawing threads, as device_set_threads takes them
    int clipping = orrelin::CLIP_REJECT;
    int magnify = orrelin::FILTER_NEAREST; // the checker's filters
    int minify = orrelin::FILTER_NEAREST;
    int background = orrelin::MODEL_BACKGROUND_RAMP; // what the clear shows, as for a model
    uint32_t background_color = 0;
    int antialias = 1; // samples a pixel on each side, 1 to FRAME_MAX_SAMPLES
};

// What one frame of a model shows: the draw mode flags, the view, the frame size in pixels.
struct ModelFrameSettings {
    int mode;
    orrelin::ModelView view;
    int width;
    int height;
    int fill = -1;
    int threads = 1;
    int clipping = orrelin::CLIP_CUT;
    int antialias = 1; // samples a pixel on each side, 1 to FRAME_MAX_SAMPLES
    // A camera of the caller's in place of the view's framing (yaw, pitch, zoom and fov unused),
    // one that passes model_camera_check; null for the framing view.
    const orrelin::ModelCamera *camera = nullptr;
};

// Renders one frame of the demo into a device over its own memory: init, fill path, threads,
// checker, its filters, then scene_render_frame (with another background, the same steps with
// that clear). With antialias N above 1 the frame is drawn on a device N times larger each side,
// made and released here, and averaged into device by frame_resolve; with MODEL_BACKGROUND_NONE
// it is resolved as transparent, each word's top byte its alpha. The caller releases the device.
void frame_render(orrelin::Device *device, const FrameSettings *settings);

// Renders one frame of model into a device over its own memory: init, fill path, threads,
// clipping, frame made for the model, then model_render_frame; antialiasing and transparency as
// for frame_render. The caller releases the device.
void frame_render_model(orrelin::Device *device, orrelin::ModelFrame *frame,
                        const orrelin::Model *model, const ModelFrameSettings *settings);

// Bytes of the framebuffer as packed little-endian 32-bit words, row 0 first: 4 * width * height.
size_t frame_raw_size(const orrelin::Device *device);
void frame_pack_raw(const orrelin::Device *device, unsigned char *out);

// Bytes of the framebuffer as 8-bit RGB triples, row 0 first: 3 * width * height.
size_t frame_rgb_size(const orrelin::Device *device);
void frame_pack_rgb(const orrelin::Device *device, unsigned char *out);

// Bytes of a transparent frame as 8-bit RGBA quadruples, each word's top byte its alpha, row 0
// first: 4 * width * height.
void frame_pack_rgba(const orrelin::Device *device, unsigned char *out);
