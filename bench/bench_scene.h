#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/vertex.h"
#include "raster/device.h"
#include "support/meshes.h"

// What the benchmarks and the llvmpipe peer draw, so that both sides do the same work.

// The demo's frame: 960 x 720, angle 1.0, the camera at distance 3.5.
constexpr int bench_width = 960;
constexpr int bench_height = 720;
constexpr float bench_angle = 1.0f;
constexpr float bench_distance = 3.5f;

// A device over its own memory with the checker bound and the camera at bench_distance.
struct BenchTarget {
    orrelin::Device device;
    BenchTarget(int width, int height);
    ~BenchTarget();
    BenchTarget(const BenchTarget &) = delete;
    BenchTarget &operator=(const BenchTarget &) = delete;
};

// The fixed-seed triangle sets, in view space (identity world and view), all corners inside the
// view volume of a device of the given aspect ratio.
enum BenchSet : int { SET_SMALL, SET_LARGE, SET_THIN };
const char *bench_set_name(int set);
void bench_make_triangles(std::vector<orrelin::Vertex> *out, int set, int width, int height);

// Every thread the processor offers, at most the DEVICE_MAX_THREADS a device takes: the "all
// threads" of the threaded benchmarks.
int bench_all_threads();

// The mesh frames: a sphere of radius 1.5 about the origin in front of the demo's camera (world
// identity, the eye at bench_distance), and the largest test model, at 1920 x 1080.
constexpr int mesh_width = 1920;
constexpr int mesh_height = 1080;

// The spheres' triangle counts; bench_sphere makes each of them exactly.
constexpr int bench_sphere_triangles[3] = {10000, 100000, 1000000};

// The sphere of triangles triangles (one of bench_sphere_triangles), made on first use and kept
// to the end of the program: the largest takes a while to make.
const support::Mesh &bench_sphere(int triangles);

// One sphere frame on a BenchTarget: the grey ramp clear, then the sphere by one
// device_draw_mesh call in mode.
void bench_sphere_frame(orrelin::Device *device, const support::Mesh &sphere, int mode);

// The sampled sphere frames: the same spheres over a bench_sampled_side x bench_sampled_side
// texture (bench_sampled_texels, detail at every scale), repeated both ways, magnified
// bilinear and minified bilinear (SAMPLER_BILINEAR) or trilinear (SAMPLER_TRILINEAR, the chain
// made by the device).
constexpr int bench_sampled_side = 1024;
enum BenchSampler : int { SAMPLER_BILINEAR, SAMPLER_TRILINEAR };
const char *bench_sampler_name(int sampler);
const std::vector<uint32_t> &bench_sampled_texels();
void bench_set_sampler(orrelin::Device *device, int sampler);

// The largest test model, the torus of tests/models (9,216 triangles on 4,608 vertices, lit
// vertex colours, no texture), and the three-quarter view its frames take, through the quarter
// turn they have been measured through from the first, so that they compare across versions
// (the default 40 degrees fills more of the frame: BM_ModelAntialias draws through it).
extern const char bench_torus_path[];
constexpr float bench_model_yaw = 0.5f;
constexpr float bench_model_pitch = 0.35f;
constexpr float bench_model_fov = 1.5707963f;

// The alpha frames at mesh size, in view space (identity world and view): the grey ramp clear,
// then one device_draw_mesh call.
// - Blend: bench_blend_quads quads of vertex colour with alpha 64 to 191 in 255ths, each flat, far
//   to near, under MODE_COLOR | MODE_ALPHA and BLEND_OVER (the peer: GL_SRC_ALPHA,
//   GL_ONE_MINUS_SRC_ALPHA, the destination's alpha by GL_ONE, GL_ONE_MINUS_SRC_ALPHA; depth
//   tested, not written).
// - Mask: bench_leaf_cards square cards turned at random, in no order, textured with the leaf
//   (bench_leaf_texels, bench_leaf_side texels a side, alpha 255 on the leaf and 0 around it)
//   under MODE_TEXTURE | MODE_ALPHA and the alpha test at bench_leaf_cutoff (the peer: a discard
//   below 0.5, the same texels kept), the default sampler, depth tested and written.
constexpr int bench_blend_quads = 1000;
constexpr int bench_leaf_cards = 10000;
constexpr int bench_leaf_side = 32;
constexpr int bench_leaf_cutoff = 128;
enum BenchAlphaScene : int { ALPHA_BLEND, ALPHA_MASK };
const char *bench_alpha_name(int scene);
const support::Mesh &bench_alpha_mesh(int scene);
const std::vector<uint32_t> &bench_leaf_texels();
// Identity world and view, the leaf bound, and the scene's mode, blend and alpha test.
void bench_alpha_setup(orrelin::Device *device, int scene);
void bench_alpha_frame(orrelin::Device *device, int scene);
