#include "tests/golden/case_table.h"

#include <cstdio>
#include <cstring>

#include "model/model_view.h"

using namespace orrelin;

namespace {

constexpr GoldenCase frame(const char *name, int mode, const char *angle, const char *distance,
                           int width, int height) {
    return {name, KIND_FRAME, mode, width, height, angle, distance, 0, 0, 0};
}

constexpr GoldenCase sweep(const char *name, int mode, int width, int height, int frames,
                           int clipping = CLIP_REJECT, int culling = CULL_NONE) {
    return {name,    KIND_SWEEP, mode, width, height,   nullptr,
            nullptr, frames,     0,    0,     clipping, culling};
}

constexpr GoldenCase clear(const char *name, int mode, int width, int height, uint32_t background) {
    return {name, KIND_CLEAR, mode, width, height, nullptr, nullptr, 0, background, 0};
}

constexpr GoldenCase random_triangles(const char *name, int mode, int width, int height,
                                      uint64_t seed, int clipping = CLIP_REJECT,
                                      int culling = CULL_NONE) {
    return {name,    KIND_RANDOM, mode, width, height,   nullptr,
            nullptr, 0,           0,    seed,  clipping, culling};
}

constexpr GoldenCase trapezoids(const char *name, int mode, int width, int height, uint64_t seed) {
    return {name, KIND_TRAPEZOID, mode, width, height, nullptr, nullptr, 0, 0, seed};
}

constexpr GoldenCase scanlines(const char *name, int mode, int width, int height, uint64_t seed) {
    return {name, KIND_SCANLINE, mode, width, height, nullptr, nullptr, 0, 0, seed};
}

constexpr GoldenCase ground(const char *name, int mode, int width, int height, uint64_t seed,
                            int clipping, int culling = CULL_NONE) {
    return {name,    KIND_GROUND, mode, width, height,   nullptr,
            nullptr, 0,           0,    seed,  clipping, culling};
}

// A model's frame; mode -1 stands for the model's own default.
constexpr GoldenCase model(const char *name, const char *file, int mode, const char *yaw,
                           const char *pitch, const char *zoom, int width, int height,
                           int clipping = CLIP_CUT) {
    return {name, KIND_MODEL, mode,     width,     height, nullptr, nullptr, 0,
            0,    0,          clipping, CULL_NONE, file,   yaw,     pitch,   zoom};
}

// A model's frame under the view's filter override (MODEL_FILTER_ values).
constexpr GoldenCase model_filtered(const char *name, const char *file, const char *pitch,
                                    const char *zoom, int width, int height, int filter) {
    GoldenCase c = model(name, file, -1, "0", pitch, zoom, width, height);
    c.model_filter = filter;
    return c;
}

// A model's frame through another lens, over another background or antialiased.
constexpr GoldenCase model_framed(const char *name, const char *file, int mode, const char *fov,
                                  int background, uint32_t color, int antialias, int width,
                                  int height) {
    GoldenCase c = model(name, file, mode, "0.5", "0.35", "1", width, height);
    c.fov = fov;
    c.frame_background = background;
    c.background = color;
    c.antialias = antialias;
    return c;
}

// The cube's frame over another background or antialiased.
constexpr GoldenCase frame_framed(const char *name, int mode, int background, uint32_t color,
                                  int antialias, int width, int height) {
    GoldenCase c = frame(name, mode, "1.0", "3.5", width, height);
    c.frame_background = background;
    c.background = color;
    c.antialias = antialias;
    return c;
}

// A floor under one wrap and two filters, textured (mode 2), 160 x 120, cut at the near plane.
constexpr GoldenCase floor_case(const char *name, uint64_t seed, int wrap, int magnify,
                                int minify) {
    GoldenCase c{name, KIND_FLOOR, MODE_TEXTURE, 160, 120, nullptr, nullptr, 0, 0, seed, CLIP_CUT};
    c.wrap = wrap;
    c.magnify = magnify;
    c.minify = minify;
    return c;
}

// A case under one wrap on both axes and two filters.
constexpr GoldenCase sampled(GoldenCase c, int wrap, int magnify, int minify) {
    c.wrap = wrap;
    c.magnify = magnify;
    c.minify = minify;
    return c;
}

// A floor as floor_case makes it, in another mode or over a texture of another size.
constexpr GoldenCase floor_over(const char *name, uint64_t seed, int wrap, int magnify, int minify,
                                int mode, int texture_width = 13, int texture_height = 7) {
    GoldenCase c = floor_case(name, seed, wrap, magnify, minify);
    c.mode = mode;
    c.texture_width = texture_width;
    c.texture_height = texture_height;
    return c;
}

// Textured, coloured and modulated: each texel times the vertex colour.
constexpr int modulated = MODE_TEXTURE | MODE_COLOR | MODE_MODULATE;
constexpr int nmn = FILTER_NEAREST_MIPMAP_NEAREST, bmn = FILTER_BILINEAR_MIPMAP_NEAREST,
              nml = FILTER_NEAREST_MIPMAP_LINEAR, trilinear = FILTER_BILINEAR_MIPMAP_LINEAR;

} // namespace

// Modes 6 and 7 draw what modes 2 and 3 draw (texels win over colour), and a frame with nothing
// in view is the clear alone; those frames are compared bit for bit with their twins in
// equality_test.cpp instead of being listed here a second time. Likewise every non-zero clear
// mode draws the same ramp, and a device without pixels is left untouched.
const GoldenCase golden_cases[] = {
    // The demo's three modes at its start-up angle and distance.
    frame("frame_wireframe", 1, "1.0", "3.5", 960, 720),
    frame("frame_texture", 2, "1.0", "3.5", 960, 720),
    frame("frame_color", 4, "1.0", "3.5", 960, 720),
    // Raw mode combinations: nothing, lines over texels, lines over colour.
    frame("frame_mode0", 0, "1.0", "3.5", 960, 720),
    frame("frame_mode3", 3, "1.0", "3.5", 960, 720),
    frame("frame_mode5", 5, "1.0", "3.5", 960, 720),
    // Other angles: axis-aligned, negative, far from 0 (never wrapped).
    frame("frame_texture_angle_0", 2, "0", "3.5", 960, 720),
    frame("frame_mode7_angle_0", 7, "0", "3.5", 960, 720),
    frame("frame_color_angle_minus_2_5", 4, "-2.5", "3.5", 960, 720),
    frame("frame_mode3_angle_100", 3, "100", "3.5", 960, 720),
    // Distances: near enough that triangles drop out, far, behind the origin.
    frame("frame_mode7_distance_2_2", 7, "1.0", "2.2", 960, 720),
    frame("frame_texture_distance_2_6", 2, "0.3", "2.6", 960, 720),
    frame("frame_mode5_distance_6", 5, "1.0", "6", 960, 720),
    frame("frame_mode6_distance_minus_3_5", 6, "1.0", "-3.5", 960, 720),
    // Other sizes, odd and tiny ones included.
    frame("frame_texture_320x240", 2, "1.0", "3.5", 320, 240),
    frame("frame_mode7_97x61", 7, "-2.5", "3.5", 97, 61),
    frame("frame_mode5_1920x1080", 5, "0.7", "4", 1920, 1080),
    frame("frame_mode7_1x1", 7, "1.0", "3.5", 1, 1),
    frame("frame_mode7_2x3", 7, "1.0", "3.5", 2, 3),
    frame("frame_mode6_500x3", 6, "1.0", "3.5", 500, 3),

    // Sweeps over 24 distances (near ones drop triangles, negative ones put the eye on the other
    // side of the origin) and angles from -9 in steps of 0.731, the first frame at angle 1. At
    // 7x300 the edges cover every filled pixel, so modes 3 and 5 happen to draw the same.
    sweep("sweep_960x720_mode0", 0, 960, 720, 48),
    sweep("sweep_960x720_mode1", 1, 960, 720, 48),
    sweep("sweep_960x720_mode2", 2, 960, 720, 48),
    sweep("sweep_960x720_mode3", 3, 960, 720, 48),
    sweep("sweep_960x720_mode4", 4, 960, 720, 48),
    sweep("sweep_960x720_mode5", 5, 960, 720, 48),
    sweep("sweep_320x240_mode0", 0, 320, 240, 150),
    sweep("sweep_320x240_mode1", 1, 320, 240, 150),
    sweep("sweep_320x240_mode2", 2, 320, 240, 150),
    sweep("sweep_320x240_mode3", 3, 320, 240, 150),
    sweep("sweep_320x240_mode4", 4, 320, 240, 150),
    sweep("sweep_320x240_mode5", 5, 320, 240, 150),
    sweep("sweep_61x47_mode0", 0, 61, 47, 400),
    sweep("sweep_61x47_mode1", 1, 61, 47, 400),
    sweep("sweep_61x47_mode2", 2, 61, 47, 400),
    sweep("sweep_61x47_mode3", 3, 61, 47, 400),
    sweep("sweep_61x47_mode4", 4, 61, 47, 400),
    sweep("sweep_61x47_mode5", 5, 61, 47, 400),
    sweep("sweep_7x300_mode0", 0, 7, 300, 48),
    sweep("sweep_7x300_mode1", 1, 7, 300, 48),
    sweep("sweep_7x300_mode2", 2, 7, 300, 48),
    sweep("sweep_7x300_mode3", 3, 7, 300, 48),
    sweep("sweep_7x300_mode4", 4, 7, 300, 48),
    sweep("sweep_7x300_mode5", 5, 7, 300, 48),

    // Clears, with the pattern left in the caller memory showing every pixel a clear misses.
    clear("clear_960x720_mode0", 0, 960, 720, 0xC0C0C0),
    clear("clear_960x720_mode1", 1, 960, 720, 0xC0C0C0),
    clear("clear_1x1_mode0", 0, 1, 1, 0xC0C0C0),
    clear("clear_1x1_mode1", 1, 1, 1, 0xC0C0C0),
    clear("clear_7x1_mode0", 0, 7, 1, 0xC0C0C0),
    clear("clear_7x1_mode1", 1, 7, 1, 0xC0C0C0),
    clear("clear_1x5_mode0", 0, 1, 5, 0xC0C0C0),
    clear("clear_1x5_mode1", 1, 1, 5, 0xC0C0C0),
    clear("clear_13x7_mode0", 0, 13, 7, 0xC0C0C0),
    clear("clear_13x7_mode1", 1, 13, 7, 0xC0C0C0),
    clear("clear_64x3_mode0", 0, 64, 3, 0xC0C0C0),
    clear("clear_64x3_mode1", 1, 64, 3, 0xC0C0C0),

    // Random triangles through the whole pipeline, every mode, one seed each.
    random_triangles("random_200x150_mode0", 0, 200, 150, 1),
    random_triangles("random_200x150_mode1", 1, 200, 150, 4),
    random_triangles("random_200x150_mode2", 2, 200, 150, 7),
    random_triangles("random_200x150_mode3", 3, 200, 150, 10),
    random_triangles("random_200x150_mode4", 4, 200, 150, 13),
    random_triangles("random_200x150_mode5", 5, 200, 150, 16),
    random_triangles("random_200x150_mode6", 6, 200, 150, 19),
    random_triangles("random_200x150_mode7", 7, 200, 150, 22),
    random_triangles("random_33x17_mode0", 0, 33, 17, 25),
    random_triangles("random_33x17_mode1", 1, 33, 17, 28),
    random_triangles("random_33x17_mode2", 2, 33, 17, 31),
    random_triangles("random_33x17_mode3", 3, 33, 17, 34),
    random_triangles("random_33x17_mode4", 4, 33, 17, 37),
    random_triangles("random_33x17_mode5", 5, 33, 17, 40),
    random_triangles("random_33x17_mode6", 6, 33, 17, 43),
    random_triangles("random_33x17_mode7", 7, 33, 17, 46),

    // Trapezoids straight to the fill.
    trapezoids("trapezoid_200x150_mode0", 0, 200, 150, 2),
    trapezoids("trapezoid_200x150_mode1", 1, 200, 150, 5),
    trapezoids("trapezoid_200x150_mode2", 2, 200, 150, 8),
    trapezoids("trapezoid_200x150_mode3", 3, 200, 150, 11),
    trapezoids("trapezoid_200x150_mode4", 4, 200, 150, 14),
    trapezoids("trapezoid_200x150_mode5", 5, 200, 150, 17),
    trapezoids("trapezoid_200x150_mode6", 6, 200, 150, 20),
    trapezoids("trapezoid_200x150_mode7", 7, 200, 150, 23),
    trapezoids("trapezoid_33x17_mode0", 0, 33, 17, 26),
    trapezoids("trapezoid_33x17_mode1", 1, 33, 17, 29),
    trapezoids("trapezoid_33x17_mode2", 2, 33, 17, 32),
    trapezoids("trapezoid_33x17_mode3", 3, 33, 17, 35),
    trapezoids("trapezoid_33x17_mode4", 4, 33, 17, 38),
    trapezoids("trapezoid_33x17_mode5", 5, 33, 17, 41),
    trapezoids("trapezoid_33x17_mode6", 6, 33, 17, 44),
    trapezoids("trapezoid_33x17_mode7", 7, 33, 17, 47),

    // Direct span calls; the span record each call leaves is part of the hash.
    scanlines("scanline_200x150_mode0", 0, 200, 150, 3),
    scanlines("scanline_200x150_mode1", 1, 200, 150, 6),
    scanlines("scanline_200x150_mode2", 2, 200, 150, 9),
    scanlines("scanline_200x150_mode3", 3, 200, 150, 12),
    scanlines("scanline_200x150_mode4", 4, 200, 150, 15),
    scanlines("scanline_200x150_mode5", 5, 200, 150, 18),
    scanlines("scanline_200x150_mode6", 6, 200, 150, 21),
    scanlines("scanline_200x150_mode7", 7, 200, 150, 24),
    scanlines("scanline_33x17_mode0", 0, 33, 17, 27),
    scanlines("scanline_33x17_mode1", 1, 33, 17, 30),
    scanlines("scanline_33x17_mode2", 2, 33, 17, 33),
    scanlines("scanline_33x17_mode3", 3, 33, 17, 36),
    scanlines("scanline_33x17_mode4", 4, 33, 17, 39),
    scanlines("scanline_33x17_mode5", 5, 33, 17, 42),
    scanlines("scanline_33x17_mode6", 6, 33, 17, 45),
    scanlines("scanline_33x17_mode7", 7, 33, 17, 48),

    // Cutting at the near and far planes, with the sides drawn in the guard band: the cube's
    // sweep (near distances put the eye inside it), random triangles around and behind the eye,
    // and the ground plane.
    sweep("sweep_cut_320x240_mode7", 7, 320, 240, 150, CLIP_CUT),
    sweep("sweep_cut_61x47_mode1", 1, 61, 47, 400, CLIP_CUT),
    sweep("sweep_cut_61x47_mode2", 2, 61, 47, 400, CLIP_CUT),
    sweep("sweep_cut_61x47_mode4", 4, 61, 47, 400, CLIP_CUT),
    random_triangles("random_cut_200x150_mode0", 0, 200, 150, 49, CLIP_CUT),
    random_triangles("random_cut_200x150_mode1", 1, 200, 150, 50, CLIP_CUT),
    random_triangles("random_cut_200x150_mode2", 2, 200, 150, 51, CLIP_CUT),
    random_triangles("random_cut_200x150_mode4", 4, 200, 150, 52, CLIP_CUT),
    random_triangles("random_cut_200x150_mode7", 7, 200, 150, 53, CLIP_CUT),
    random_triangles("random_cut_33x17_mode3", 3, 33, 17, 54, CLIP_CUT),
    random_triangles("random_cut_33x17_mode5", 5, 33, 17, 55, CLIP_CUT),
    ground("ground_cut_160x120_mode1", 1, 160, 120, 56, CLIP_CUT),
    ground("ground_cut_160x120_mode2", 2, 160, 120, 57, CLIP_CUT),
    ground("ground_cut_160x120_mode4", 4, 160, 120, 58, CLIP_CUT),
    ground("ground_cut_160x120_mode7", 7, 160, 120, 59, CLIP_CUT),
    ground("ground_cut_37x91_mode5", 5, 37, 91, 60, CLIP_CUT),
    // Culling (back or front in the name), under either clipping choice.
    random_triangles("random_back_200x150_mode7", 7, 200, 150, 61, CLIP_REJECT, CULL_BACK),
    random_triangles("random_front_200x150_mode5", 5, 200, 150, 62, CLIP_REJECT, CULL_FRONT),
    random_triangles("random_cut_back_200x150_mode2", 2, 200, 150, 63, CLIP_CUT, CULL_BACK),
    random_triangles("random_cut_front_33x17_mode7", 7, 33, 17, 64, CLIP_CUT, CULL_FRONT),
    sweep("sweep_cut_back_61x47_mode7", 7, 61, 47, 400, CLIP_CUT, CULL_BACK),
    ground("ground_cut_back_160x120_mode7", 7, 160, 120, 65, CLIP_CUT, CULL_BACK),
    ground("ground_front_160x120_mode3", 3, 160, 120, 66, CLIP_REJECT, CULL_FRONT),

    // The test models, each in its default mode (textured where it has a texture, lit colour
    // where not) from a three-quarter view, and in other modes, views, sizes and zooms: the
    // front view at the demo's size, close enough for the near plane to cut (zoom 2.5 and 4),
    // and under rejection, where the triangles that cross it drop out.
    model("model_crate", "crate.obj", -1, "0.5", "0.35", "1", 320, 240),
    model("model_crate_color", "crate.obj", 4, "0.5", "0.35", "1", 320, 240),
    model("model_crate_mode7", "crate.obj", 7, "-2", "-0.6", "1.3", 200, 150),
    model("model_crate_front_960x720", "crate.obj", -1, "0", "0", "1", 960, 720),
    model("model_crate_zoom_4", "crate.obj", 3, "0.5", "0.35", "4", 320, 240),
    model("model_crate_zoom_4_reject", "crate.obj", 3, "0.5", "0.35", "4", 320, 240, CLIP_REJECT),
    model("model_prism", "prism.obj", -1, "0.5", "0.35", "1", 320, 240),
    model("model_prism_mode5_97x61", "prism.obj", 5, "2.2", "1.1", "0.7", 97, 61),
    model("model_tower", "tower.gltf", -1, "-0.4", "0.5", "1", 320, 240),
    model("model_tower_wireframe_240x320", "tower.gltf", 1, "0.3", "0.2", "1", 240, 320),
    model("model_tiles", "tiles.glb", -1, "0.5", "0.35", "1", 320, 240),
    model("model_tiles_color", "tiles.glb", 4, "0.5", "0.35", "1", 320, 240),
    model("model_banner", "banner.gltf", -1, "0.2", "0.1", "1.5", 320, 240),
    model("model_torus", "torus.glb", -1, "0.5", "0.35", "1", 320, 240),
    model("model_torus_zoom_2_5_mode6", "torus.glb", 6, "0.9", "0.2", "2.5", 320, 240),
    model("model_torus_front_960x720", "torus.glb", -1, "0", "0", "1", 960, 720),
    // The lens, the backgrounds and antialiasing, the cube's frame antialiased too.
    model_framed("model_crate_fov_20", "crate.obj", -1, "20", 0, 0, 1, 320, 240),
    model_framed("model_tower_fov_90", "tower.gltf", -1, "90", 0, 0, 1, 320, 240),
    model_framed("model_crate_background_antialias_2", "crate.obj", -1, "40", 1, 0x336699, 2, 200,
                 150),
    model_framed("model_torus_none", "torus.glb", -1, "40", 2, 0, 1, 160, 120),
    model_framed("model_torus_none_antialias_4", "torus.glb", -1, "40", 2, 0, 4, 160, 120),
    model_framed("model_tower_wireframe_none_antialias_3", "tower.gltf", 1, "40", 2, 0, 3, 120,
                 160),
    frame_framed("frame_texture_antialias_3_320x240", 2, 0, 0, 3, 320, 240),
    frame_framed("frame_mode7_background_antialias_4_97x61", 7, 1, 0x102030, 4, 97, 61),
    frame_framed("frame_wireframe_none_160x120", 1, 2, 0, 1, 160, 120),
    // Textures as their files sample them: each wrap with coordinates from -1 to 2, nearest and
    // linear magnified, the four mipmapped filters minified, a texture transform on the second
    // coordinate set, MTL's -clamp, -o and -s; the floor under its own filters (trilinear, as the
    // view's trilinear override draws it) and the view's nearest and bilinear.
    model("model_wraps", "wraps.gltf", -1, "0", "0", "1", 320, 240),
    model("model_magnify", "magnify.gltf", -1, "0", "0", "1.4", 320, 240),
    model("model_minify", "minify.gltf", -1, "0", "0.3", "1.5", 320, 240),
    model("model_transform", "transform.gltf", -1, "0.3", "0.2", "1", 320, 240),
    model("model_clamp", "clamp.obj", -1, "0", "0", "1", 320, 240),
    model_filtered("model_floor", "floor.gltf", "0.42", "1.6", 240, 180, 0),
    model_filtered("model_floor_nearest", "floor.gltf", "0.42", "1.6", 240, 180, 1),
    model_filtered("model_floor_bilinear", "floor.gltf", "0.42", "1.6", 240, 180, 2),
    // Materials, lights and geometry as the files mean them: faces culled or drawn both ways,
    // from the front and from behind; unlit and emissive; each kind of light; quantized
    // attributes; concave OBJ faces; an OBJ with an empty and an unknown material name.
    model("model_sides", "sides.gltf", -1, "0", "0", "1", 160, 120),
    model("model_sides_behind", "sides.gltf", -1, "3.1415927", "0", "1", 160, 120),
    model("model_unlit", "unlit.gltf", -1, "0", "0", "1", 160, 120),
    model("model_emissive", "emissive.gltf", -1, "0", "0", "1", 160, 120),
    model("model_light_directional", "light_directional.gltf", -1, "0.5", "0.45", "1", 200, 150),
    model("model_light_point", "light_point.gltf", -1, "0.5", "0.45", "1", 200, 150),
    model("model_light_spot", "light_spot.gltf", -1, "0.5", "0.45", "1", 200, 150),
    model("model_quantized", "quantized.gltf", -1, "0.5", "0.35", "1", 200, 150),
    model("model_concave", "concave.obj", -1, "0", "0", "1", 200, 150),
    model("model_unnamed", "unnamed.obj", -1, "0", "0", "1", 160, 120),
    // Skins and morph targets at rest: an arm bent at its elbow joint, a car's wheels placed by
    // their joints, and a mesh morphed at its own weights and at its node's.
    model("model_skin", "skin.gltf", -1, "0.5", "0.35", "1", 200, 150),
    model("model_wheels", "wheels.gltf", -1, "0.5", "0.35", "1", 200, 150),
    model("model_morph", "morph.gltf", -1, "0.5", "0.35", "1", 200, 150),
    // Alpha and emission: leaf cards cut at two cutoffs; blended panes far to near, the file
    // listing them near first or far first (the same bits), and seen from behind; over nothing,
    // translucent, and antialiased; emission by texture and by factor on textured parts; an OBJ
    // box behind panes of d 0.5 and Tr 0.75.
    model("model_mask", "mask.gltf", -1, "0.5", "0.35", "1", 200, 150),
    model("model_mask_wireframe", "mask.gltf", 1, "0.5", "0.35", "1", 200, 150),
    model("model_glass_near_first", "glass_near_first.gltf", -1, "0.5", "0.35", "1", 200, 150),
    model("model_glass_far_first", "glass_far_first.gltf", -1, "0.5", "0.35", "1", 200, 150),
    model("model_glass_behind", "glass_near_first.gltf", -1, "3.6415927", "0.2", "1", 200, 150),
    model_framed("model_glass_none", "glass_far_first.gltf", -1, "40", 2, 0, 1, 200, 150),
    model_framed("model_glass_none_antialias_3", "glass_near_first.gltf", -1, "40", 2, 0, 3, 200,
                 150),
    model("model_glow", "glow.gltf", -1, "0", "0", "1", 240, 120),
    model("model_glow_colour", "glow.gltf", 4, "0.3", "0", "1", 240, 120),
    model("model_glass_obj", "glass.obj", -1, "0.5", "0.35", "1", 200, 150),

    // Every wrap under every pair of filters on a floor reaching into the distance.
    floor_case("floor_clamp_nearest_nearest", 60, WRAP_CLAMP, FILTER_NEAREST, FILTER_NEAREST),
    floor_case("floor_clamp_nearest_bilinear", 61, WRAP_CLAMP, FILTER_NEAREST, FILTER_BILINEAR),
    floor_case("floor_clamp_bilinear_nearest", 62, WRAP_CLAMP, FILTER_BILINEAR, FILTER_NEAREST),
    floor_case("floor_clamp_bilinear_bilinear", 63, WRAP_CLAMP, FILTER_BILINEAR, FILTER_BILINEAR),
    floor_case("floor_repeat_nearest_nearest", 64, WRAP_REPEAT, FILTER_NEAREST, FILTER_NEAREST),
    floor_case("floor_repeat_nearest_bilinear", 65, WRAP_REPEAT, FILTER_NEAREST, FILTER_BILINEAR),
    floor_case("floor_repeat_bilinear_nearest", 66, WRAP_REPEAT, FILTER_BILINEAR, FILTER_NEAREST),
    floor_case("floor_repeat_bilinear_bilinear", 67, WRAP_REPEAT, FILTER_BILINEAR, FILTER_BILINEAR),
    floor_case("floor_mirror_nearest_nearest", 68, WRAP_MIRROR, FILTER_NEAREST, FILTER_NEAREST),
    floor_case("floor_mirror_nearest_bilinear", 69, WRAP_MIRROR, FILTER_NEAREST, FILTER_BILINEAR),
    floor_case("floor_mirror_bilinear_nearest", 70, WRAP_MIRROR, FILTER_BILINEAR, FILTER_NEAREST),
    floor_case("floor_mirror_bilinear_bilinear", 71, WRAP_MIRROR, FILTER_BILINEAR, FILTER_BILINEAR),

    // Mipmaps on the floor: every mipmapped minification filter under both magnification filters,
    // repeated and clamped, over 64 x 32 texels (seven levels); mirrored twice; over odd sides
    // (13 x 7: levels of 6 x 3, 3 x 1 and 1 x 1) twice.
    floor_over("floor_repeat_nearest_nmn_64x32", 72, WRAP_REPEAT, FILTER_NEAREST, nmn, 2, 64, 32),
    floor_over("floor_clamp_nearest_nmn_64x32", 73, WRAP_CLAMP, FILTER_NEAREST, nmn, 2, 64, 32),
    floor_over("floor_repeat_bilinear_nmn_64x32", 74, WRAP_REPEAT, FILTER_BILINEAR, nmn, 2, 64, 32),
    floor_over("floor_clamp_bilinear_nmn_64x32", 75, WRAP_CLAMP, FILTER_BILINEAR, nmn, 2, 64, 32),
    floor_over("floor_repeat_nearest_bmn_64x32", 76, WRAP_REPEAT, FILTER_NEAREST, bmn, 2, 64, 32),
    floor_over("floor_clamp_nearest_bmn_64x32", 77, WRAP_CLAMP, FILTER_NEAREST, bmn, 2, 64, 32),
    floor_over("floor_repeat_bilinear_bmn_64x32", 78, WRAP_REPEAT, FILTER_BILINEAR, bmn, 2, 64, 32),
    floor_over("floor_clamp_bilinear_bmn_64x32", 79, WRAP_CLAMP, FILTER_BILINEAR, bmn, 2, 64, 32),
    floor_over("floor_repeat_nearest_nml_64x32", 80, WRAP_REPEAT, FILTER_NEAREST, nml, 2, 64, 32),
    floor_over("floor_clamp_nearest_nml_64x32", 81, WRAP_CLAMP, FILTER_NEAREST, nml, 2, 64, 32),
    floor_over("floor_repeat_bilinear_nml_64x32", 82, WRAP_REPEAT, FILTER_BILINEAR, nml, 2, 64, 32),
    floor_over("floor_clamp_bilinear_nml_64x32", 83, WRAP_CLAMP, FILTER_BILINEAR, nml, 2, 64, 32),
    floor_over("floor_repeat_nearest_trilinear_64x32", 84, WRAP_REPEAT, FILTER_NEAREST, trilinear,
               2, 64, 32),
    floor_over("floor_clamp_nearest_trilinear_64x32", 85, WRAP_CLAMP, FILTER_NEAREST, trilinear, 2,
               64, 32),
    floor_over("floor_repeat_bilinear_trilinear_64x32", 86, WRAP_REPEAT, FILTER_BILINEAR, trilinear,
               2, 64, 32),
    floor_over("floor_clamp_bilinear_trilinear_64x32", 87, WRAP_CLAMP, FILTER_BILINEAR, trilinear,
               2, 64, 32),
    floor_over("floor_mirror_bilinear_trilinear_64x32", 88, WRAP_MIRROR, FILTER_BILINEAR, trilinear,
               2, 64, 32),
    floor_over("floor_mirror_nearest_nmn_64x32", 89, WRAP_MIRROR, FILTER_NEAREST, nmn, 2, 64, 32),
    floor_case("floor_repeat_bilinear_trilinear", 90, WRAP_REPEAT, FILTER_BILINEAR, trilinear),
    floor_case("floor_clamp_nearest_nmn", 91, WRAP_CLAMP, FILTER_NEAREST, nmn),
    // Texels modulated by the corners' colours: under the default sampler (which modulation
    // alone takes off the batched kernels) and under trilinear filtering.
    floor_over("floor_modulate_clamp_nearest_nearest", 92, WRAP_CLAMP, FILTER_NEAREST,
               FILTER_NEAREST, modulated),
    floor_over("floor_modulate_repeat_bilinear_trilinear_64x32", 93, WRAP_REPEAT, FILTER_BILINEAR,
               trilinear, modulated, 64, 32),

    // The demo's cube and checker under trilinear filtering: slightly minified at 320 x 240, far
    // off at 97 x 61, magnified at 960 x 720 with the checker repeated (its edge texels blend with
    // the other edge's); modulated by the cube's colours, under the default sampler and trilinear.
    sampled(frame("frame_trilinear_320x240", 2, "1.0", "3.5", 320, 240), WRAP_CLAMP,
            FILTER_BILINEAR, trilinear),
    sampled(frame("frame_trilinear_distance_6_97x61", 2, "1.0", "6", 97, 61), WRAP_CLAMP,
            FILTER_BILINEAR, trilinear),
    sampled(frame("frame_trilinear_repeat_distance_2_6_960x720", 2, "0.3", "2.6", 960, 720),
            WRAP_REPEAT, FILTER_BILINEAR, trilinear),
    frame("frame_mode14_320x240", modulated, "1.0", "3.5", 320, 240),
    sampled(frame("frame_mode14_trilinear_97x61", modulated, "-2.5", "3.5", 97, 61), WRAP_CLAMP,
            FILTER_BILINEAR, trilinear),
    // The cube's sweep, near and far, under trilinear filtering; cut, repeated and modulated.
    sampled(sweep("sweep_trilinear_61x47_mode2", 2, 61, 47, 400), WRAP_CLAMP, FILTER_BILINEAR,
            trilinear),
    sampled(sweep("sweep_cut_trilinear_repeat_61x47_mode14", modulated, 61, 47, 400, CLIP_CUT),
            WRAP_REPEAT, FILTER_BILINEAR, trilinear),
};

const size_t golden_case_count = sizeof golden_cases / sizeof golden_cases[0];

namespace {

// " wrap=repeat magnify=bilinear minify=bilinear_mipmap_linear"
std::string sampler_settings(const GoldenCase *c) {
    static const char *const wraps[] = {"clamp", "repeat", "mirror"};
    static const char *const filters[] = {"nearest",
                                          "bilinear",
                                          "nearest_mipmap_nearest",
                                          "bilinear_mipmap_nearest",
                                          "nearest_mipmap_linear",
                                          "bilinear_mipmap_linear"};
    return std::string(" wrap=") + wraps[c->wrap] + " magnify=" + filters[c->magnify] +
           " minify=" + filters[c->minify];
}

} // namespace

const GoldenCase *golden_case_find(const char *name) {
    for (const GoldenCase &c : golden_cases)
        if (std::strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

std::string golden_case_settings(const GoldenCase *c) {
    static const char *const kind_names[] = {"frame",    "sweep",  "clear", "random", "trapezoid",
                                             "scanline", "ground", "model", "floor"};
    std::string text = std::string(kind_names[c->kind]);
    if (c->kind == KIND_MODEL) text += std::string(" file=") + c->model;
    text += " mode=" + (c->mode < 0 ? std::string("default") : std::to_string(c->mode));
    if (c->kind == KIND_MODEL)
        text += std::string(" yaw=") + c->yaw + " pitch=" + c->pitch + " zoom=" + c->zoom;
    if (c->kind == KIND_FRAME)
        text += std::string(" angle=") + c->angle + " distance=" + c->distance;
    text += " size=" + std::to_string(c->width) + "x" + std::to_string(c->height);
    if (c->kind == KIND_SWEEP) text += " frames=" + std::to_string(c->frames);
    if (c->kind == KIND_CLEAR) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%06x", static_cast<unsigned>(c->background));
        text += std::string(" background=") + hex;
    }
    if (c->kind >= KIND_RANDOM && c->kind != KIND_MODEL) text += " seed=" + std::to_string(c->seed);
    if (c->clipping == CLIP_CUT) text += " clipping=cut";
    if (c->culling == CULL_BACK) text += " culling=back";
    if (c->culling == CULL_FRONT) text += " culling=front";
    if (c->kind == KIND_MODEL) text += std::string(" fov=") + c->fov;
    if (c->frame_background == MODEL_BACKGROUND_COLOR) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%06x", static_cast<unsigned>(c->background));
        text += std::string(" background=") + hex;
    }
    if (c->frame_background == MODEL_BACKGROUND_NONE) text += " background=none";
    if (c->antialias > 1) text += " antialias=" + std::to_string(c->antialias);
    if (c->kind == KIND_MODEL && c->model_filter > 0) {
        static const char *const filters[] = {"file", "nearest", "bilinear", "trilinear"};
        text += std::string(" filter=") + filters[c->model_filter];
    }
    if (c->kind == KIND_FLOOR) {
        text += sampler_settings(c);
        if (c->texture_width != 13 || c->texture_height != 7)
            text += " texture=" + std::to_string(c->texture_width) + "x" +
                    std::to_string(c->texture_height);
    } else if (c->wrap != WRAP_CLAMP || c->magnify != FILTER_NEAREST ||
               c->minify != FILTER_NEAREST) {
        text += sampler_settings(c);
    }
    return text;
}
