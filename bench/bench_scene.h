#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/vertex.h"
#include "raster/device.h"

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
