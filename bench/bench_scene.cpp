#include "bench_scene.h"

#include <cmath>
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

const char *bench_alpha_name(int scene) {
    return scene == ALPHA_BLEND ? "blend" : "mask";
}

namespace {

// A quad's four corners at normalised screen positions (x, y), all at view depth z, as two
// triangles of the mesh.
void add_quad(support::Mesh *m, const float x[4], const float y[4], float z, Color color) {
    const float aspect = static_cast<float>(mesh_width) / static_cast<float>(mesh_height);
    const TexCoord uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int first = m->vertex_count();
    for (int k = 0; k < 4; k++) {
        Vertex v{};
        v.pos = {x[k] * z * aspect, y[k] * z, z, 1.0f};
        v.uv = uv[k];
        v.color = color;
        v.rhw = 1.0f;
        m->vertices.push_back(v);
    }
    for (int k : {0, 1, 2, 0, 2, 3}) m->indices.push_back(first + k);
}

// A colour value whose byte is k, from lo to hi at random, both here (by truncation) and through
// GL (by rounding): k + 0.25 in 255ths.
float byte_value(Rng *rng, int lo, int hi) {
    const int k = lo + static_cast<int>(rng->uniform(0.0f, static_cast<float>(hi - lo) + 0.99f));
    return (static_cast<float>(k) + 0.25f) / 255.0f;
}

support::Mesh blend_quads() {
    Rng rng(0xb1e4d5u);
    support::Mesh m;
    for (int i = 0; i < bench_blend_quads; i++) {
        const float cx = rng.uniform(-0.8f, 0.8f), cy = rng.uniform(-0.8f, 0.8f);
        const float w = rng.uniform(0.04f, 0.14f), h = rng.uniform(0.04f, 0.14f) * 1.5f;
        const float x[4] = {cx - w, cx + w, cx + w, cx - w};
        const float y[4] = {cy - h, cy - h, cy + h, cy + h};
        // Far to near: each quad nearer than the one before.
        const float z = 9.0f - 7.0f * static_cast<float>(i) / static_cast<float>(bench_blend_quads);
        const Color c = {byte_value(&rng, 0, 255), byte_value(&rng, 0, 255),
                         byte_value(&rng, 0, 255), byte_value(&rng, 64, 191)};
        add_quad(&m, x, y, z, c);
    }
    return m;
}

support::Mesh leaf_cards() {
    Rng rng(0x1eafu);
    support::Mesh m;
    const float px = 2.0f / static_cast<float>(mesh_width);
    const float py = 2.0f / static_cast<float>(mesh_height);
    for (int i = 0; i < bench_leaf_cards; i++) {
        const float cx = rng.uniform(-0.95f, 0.95f), cy = rng.uniform(-0.95f, 0.95f);
        const float half = rng.uniform(6.0f, 20.0f), turn = rng.uniform(0.0f, 6.2831853f);
        const float c = std::cos(turn) * half, s = std::sin(turn) * half;
        const float dx[4] = {-c + s, c + s, c - s, -c - s}, dy[4] = {-s - c, s - c, s + c, -s + c};
        float x[4], y[4];
        for (int k = 0; k < 4; k++) {
            x[k] = cx + dx[k] * px;
            y[k] = cy + dy[k] * py;
        }
        add_quad(&m, x, y, rng.uniform(2.0f, 9.0f), {1, 1, 1});
    }
    return m;
}

} // namespace

const support::Mesh &bench_alpha_mesh(int scene) {
    static const support::Mesh quads = blend_quads();
    static const support::Mesh leaves = leaf_cards();
    return scene == ALPHA_BLEND ? quads : leaves;
}

const std::vector<uint32_t> &bench_leaf_texels() {
    // A leaf along the diagonal, pointed at both ends, clear around it; its colour changes by a
    // step every two texels, so that both sides' choices of a nearby texel agree.
    static const std::vector<uint32_t> texels = [] {
        const int n = bench_leaf_side;
        std::vector<uint32_t> t(static_cast<size_t>(n) * n);
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) {
                const int along = x + y - (n - 1), across = x - y; // -(n - 1) .. n - 1 each
                const int reach = (n - 1) - (along < 0 ? -along : along); // 0 at the tips
                const int width = reach * 2 / 5;
                const bool leaf = (across < 0 ? -across : across) <= width;
                const uint32_t g = 110u + static_cast<uint32_t>((x + y) / 2);
                const uint32_t r = 40u + static_cast<uint32_t>(x / 2);
                const uint32_t b = 30u + static_cast<uint32_t>(y / 2);
                const uint32_t alpha = leaf ? 0xFF000000u : 0u;
                t[static_cast<size_t>(y) * n + x] = alpha | r << 16 | g << 8 | b;
            }
        return t;
    }();
    return texels;
}

void bench_alpha_setup(Device *device, int scene) {
    mat4_identity(&device->transform.world);
    mat4_identity(&device->transform.view);
    transform_update(&device->transform);
    if (scene == ALPHA_BLEND) {
        device->mode = MODE_COLOR | MODE_ALPHA;
        device_set_blend(device, BLEND_OVER);
        device_set_alpha_test(device, 0);
    } else {
        device->mode = MODE_TEXTURE | MODE_ALPHA;
        device_set_texture(device, bench_leaf_texels().data(), 4 * bench_leaf_side,
                           bench_leaf_side, bench_leaf_side);
        device_set_blend(device, BLEND_REPLACE);
        device_set_alpha_test(device, bench_leaf_cutoff);
    }
}

void bench_alpha_frame(Device *device, int scene) {
    const support::Mesh &m = bench_alpha_mesh(scene);
    device_clear(device, 1);
    device_draw_mesh(device, m.vertices.data(), m.vertex_count(), m.indices.data(),
                     m.triangle_count());
}
