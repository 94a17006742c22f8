#include "bench_scene.h"

#include <thread>

#include "math/mat4.h"
#include "raster/mesh.h"
#include "scene/scene.h"
#include "support/seeded_random.h"

using namespace orrelin;

BenchTarget::BenchTarget(int width, int height) : device{} {
    device_init(&device, width, height, nullptr);
    scene_make_checker(&device);
    device_clear(&device, 1);
    scene_place_camera(&device, bench_distance, 0, 0);
}

BenchTarget::~BenchTarget() {
    device_release(&device);
}

const char bench_torus_path[] = ORRELIN_SOURCE_DIR "/tests/models/torus.glb";

int bench_all_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : (n > DEVICE_MAX_THREADS ? DEVICE_MAX_THREADS : static_cast<int>(n));
}

const support::Mesh &bench_sphere(int triangles) {
    // 2 x rings x segments triangles, the zero-area ones at the poles included.
    static const support::Mesh small = support::sphere_mesh(50, 100, 1.5f);
    if (triangles == 10000) return small;
    static const support::Mesh medium = support::sphere_mesh(200, 250, 1.5f);
    if (triangles == 100000) return medium;
    static const support::Mesh large = support::sphere_mesh(500, 1000, 1.5f);
    return large;
}

void bench_sphere_frame(Device *device, const support::Mesh &sphere, int mode) {
    device->mode = mode;
    device_clear(device, 1);
    device_draw_mesh(device, sphere.vertices.data(), sphere.vertex_count(), sphere.indices.data(),
                     sphere.triangle_count());
}

const char *bench_sampler_name(int sampler) {
    return sampler == SAMPLER_TRILINEAR ? "trilinear" : "bilinear";
}

const std::vector<uint32_t> &bench_sampled_texels() {
    // Gradients across and down under a checker of 16-texel squares, and a fine one of single
    // texels in the green channel's low bits: every level of the chain differs.
    static const std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t(static_cast<size_t>(bench_sampled_side) * bench_sampled_side);
        for (int y = 0; y < bench_sampled_side; y++)
            for (int x = 0; x < bench_sampled_side; x++) {
                const uint32_t r = static_cast<uint32_t>(x * 255 / (bench_sampled_side - 1));
                const uint32_t g = static_cast<uint32_t>(((x ^ y) & 1) * 48 + (y & 127));
                const uint32_t b = (((x >> 4) ^ (y >> 4)) & 1) ? 230u : 20u;
                t[static_cast<size_t>(y) * bench_sampled_side + x] = (r << 16) | (g << 8) | b;
            }
        return t;
    }();
    return texels;
}

void bench_set_sampler(Device *device, int sampler) {
    device_set_wrap(device, WRAP_REPEAT, WRAP_REPEAT);
    device_set_filter(device, FILTER_BILINEAR,
                      sampler == SAMPLER_TRILINEAR ? FILTER_BILINEAR_MIPMAP_LINEAR
                                                   : FILTER_BILINEAR);
    device_set_texture(device, bench_sampled_texels().data(), 4 * bench_sampled_side,
                       bench_sampled_side, bench_sampled_side);
}

namespace {

// The seeded splitmix64 the tests use too, so every run and every platform draws the same
// triangles.
using support::Rng;

// A view-space corner that lands on the screen at normalised position (nx, ny) in -1..1, at
// depth z: under the 90-degree projection x / (z * aspect) and y / z are the screen's -1..1.
Vertex corner(Rng *rng, float nx, float ny, float z, float aspect) {
    Vertex v{};
    v.pos = {nx * z * aspect, ny * z, z, 1.0f};
    v.uv = {rng->uniform(0, 1), rng->uniform(0, 1)};
    v.color = {rng->uniform(0, 1), rng->uniform(0, 1), rng->uniform(0, 1)};
    v.rhw = 1.0f;
    return v;
}

float inside(float v) {
    return v < -0.98f ? -0.98f : (v > 0.98f ? 0.98f : v);
}

} // namespace

const char *bench_set_name(int set) {
    switch (set) {
    case SET_SMALL:
        return "small";
    case SET_LARGE:
        return "large";
    default:
        return "thin";
    }
}

void bench_make_triangles(std::vector<Vertex> *out, int set, int width, int height) {
    Rng rng(0x0ddba11u + static_cast<uint64_t>(set));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float px = 2.0f / static_cast<float>(width), py = 2.0f / static_cast<float>(height);
    out->clear();
    // About 2 million covered pixels per set at 960 x 720, spread over many or few triangles.
    const int count = set == SET_SMALL ? 20000 : (set == SET_LARGE ? 12 : 2000);
    for (int i = 0; i < count; i++) {
        float cx = rng.uniform(-0.9f, 0.9f), cy = rng.uniform(-0.9f, 0.9f);
        float z = rng.uniform(2.0f, 8.0f);
        float nx[3], ny[3];
        if (set == SET_SMALL) { // about 100 pixels each
            for (int k = 0; k < 3; k++) {
                nx[k] = cx + rng.uniform(-10, 10) * px;
                ny[k] = cy + rng.uniform(-10, 10) * py;
            }
        } else if (set == SET_LARGE) { // corners anywhere on the screen
            for (int k = 0; k < 3; k++) {
                nx[k] = rng.uniform(-1, 1);
                ny[k] = rng.uniform(-1, 1);
            }
        } else { // long and thin: half a screen or more long, one to three pixels wide
            float dx = rng.uniform(-1, 1), dy = rng.uniform(-1, 1);
            float thick = rng.uniform(1, 3);
            nx[0] = cx - dx;
            ny[0] = cy - dy;
            nx[1] = cx + dx;
            ny[1] = cy + dy;
            nx[2] = cx + dx + thick * px;
            ny[2] = cy + dy + thick * py;
        }
        for (int k = 0; k < 3; k++)
            out->push_back(
                corner(&rng, inside(nx[k]), inside(ny[k]), z + rng.uniform(-0.5f, 0.5f), aspect));
    }
}
