#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster/device.h"

// What a golden case draws, and so what its hash covers.
enum GoldenKind : int {
    // One demo frame through the frame tool's own code (frame_render): the packed pixels, as
    // orrelin-frame --raw writes them. Under a sampler other than the default, the same steps
    // with the case's wraps and filters set before the checker is bound.
    KIND_FRAME,
    // The cube over a sweep of angles and distances on a guarded target, under the case's wraps
    // and filters, one frame after another: after each frame the pixels with the guard words,
    // then the depth.
    KIND_SWEEP,
    // One device_clear of a guarded target in the case's mode: pixels with guards, then depth.
    KIND_CLEAR,
    // Ten frames of random triangles through the whole pipeline under random world matrices and
    // cameras, on a guarded target with an odd random texture: each frame as for a sweep.
    KIND_RANDOM,
    // 600 random trapezoids handed straight to the fill, corners far outside the device on every
    // side: the target once at the end.
    KIND_TRAPEZOID,
    // 400 direct span calls (starts far left, spans past the right edge, steps below one ulp,
    // non-finite values): each span record after its call, then the target.
    KIND_SCANLINE,
    // A ground plane that reaches behind the eye and past every side of the view, with the
    // checker on every square and random corner colours, seen from six eyes (just above it,
    // almost on it, high enough for the far plane to cut it, from below, steeply down with the
    // near plane cutting away the ground at the feet): each frame as for a sweep.
    KIND_GROUND,
    // One frame of a test model (tests/models) through the frame tool's own code
    // (frame_render_model): the packed pixels, as orrelin-frame --model --raw writes them.
    KIND_MODEL,
    // A floor of two triangles reaching from under the eye into the distance, its texture
    // coordinates running from -3 to 5 and its corners coloured, under the case's wraps and
    // filters, a texture of random texels (13 x 7 unless the case says) magnified near the eye
    // and minified far off, seen from three eyes: each frame as for a sweep.
    KIND_FLOOR,
};

struct GoldenCase {
    const char *name; // as in the reference file
    GoldenKind kind;
    int mode;
    int width;
    int height;
    const char *angle;    // frames: radians, as the frame tool's command line takes it
    const char *distance; // frames: likewise
    int frames;           // sweeps: how many frames
    uint32_t background;  // clears
    uint64_t seed;        // random triangles, trapezoids, spans, ground: the support::Rng seed
    int clipping = orrelin::CLIP_REJECT; // sweeps, random triangles, ground: the devices' clipping
    int culling = orrelin::CULL_NONE;    // likewise their culling
    const char *model = nullptr;         // models: the file in tests/models
    const char *yaw = nullptr;   // models: radians, as the frame tool's command line takes them
    const char *pitch = nullptr; // likewise
    const char *zoom = nullptr;  // likewise
    // Floors: the texture's size, named in the settings when not 13 x 7 (" texture=64x32").
    int texture_width = 13;
    int texture_height = 7;
    // Floors, frames, sweeps: the wrap on both axes and the filters, named in a frame's or a
    // sweep's settings only when not the default.
    int wrap = orrelin::WRAP_CLAMP;
    int magnify = orrelin::FILTER_NEAREST;
    int minify = orrelin::FILTER_NEAREST;
    int model_filter = 0; // models: ModelView::filter (0, MODEL_FILTER_FILE: the file's own)
    const char *fov =
        "40"; // models: the lens in degrees, as the frame tool's command line takes it
    // Frames and models: what the clear shows (a MODEL_BACKGROUND_ value; a colour is background)
    // and the samples a pixel takes on each side, named in the settings when not the defaults.
    int frame_background = 0;
    int antialias = 1;
};

extern const GoldenCase golden_cases[];
extern const size_t golden_case_count;

// The case named name, or null.
const GoldenCase *golden_case_find(const char *name);

// The settings the reference file records beside a case's hash, e.g.
// "frame mode=2 angle=1.0 distance=3.5 size=960x720"; clipping and culling are named only when
// they are not the defaults ("random mode=7 size=200x150 seed=50 clipping=cut culling=back"), a
// floor's sampler always ("floor mode=2 size=160x120 seed=60 wrap=repeat magnify=bilinear
// minify=nearest"), a model's filter when it overrides the file's ("filter=trilinear"), a model's
// lens always ("fov=40"), a background other than the ramp ("background=336699" or
// "background=none") and antialiasing above 1 ("antialias=4").
std::string golden_case_settings(const GoldenCase *c);
