// device_draw_mesh: the bits of its triangles drawn one by one with device_draw_triangle, in every
// mode, on every fill path, on one thread and on several, under every drawing choice the device
// offers; input refused whole with nothing drawn; and the device's room for the clip-space
// corners, which grows to the largest mesh and stays.

#include "raster/mesh.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "math/mat4.h"
#include "tests/support/checker.h"
#include "tests/support/draw_choices.h"
#include "tests/support/fill_paths.h"
#include "tests/support/float_bits.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/pictures.h"
#include "support/meshes.h"
#include "support/seeded_random.h"
#include "tests/support/threads.h"

using namespace orrelin;
using test_support::bind_checker;

namespace {

using support::Mesh;
using support::Rng;
using test_support::DrawChoice;
using test_support::GuardedFrame;
using test_support::Pictures;
using test_support::pictures_difference;

constexpr int width = 80, height = 60;

// How a scene's meshes reach the device: by one device_draw_mesh call, or triangle by triangle.
using Draw = void (*)(Device *device, const Mesh &mesh);

void by_mesh(Device *device, const Mesh &mesh) {
    EXPECT_EQ(device_draw_mesh(device, mesh.vertices.data(), mesh.vertex_count(),
                               mesh.indices.data(), mesh.triangle_count()),
              MESH_OK);
}

void by_triangles(Device *device, const Mesh &mesh) {
    support::draw_one_by_one(device, mesh);
}

using Scene = void (*)(GuardedFrame *f, Draw draw, Pictures *out);

void turn_world(Device *device, float x, float y, float z, float angle) {
    mat4_rotation(&device->transform.world, x, y, z, angle);
    transform_update(&device->transform);
}

// A sphere of shared vertices in every mode: whole in view, crossing the near plane and the sides,
// around the eye, and far away.
void sphere_views(GuardedFrame *f, Draw draw, Pictures *out) {
    const Mesh sphere = support::sphere_mesh(10, 14, 1.2f);
    const float views[][2] = {{3.5f, 0.3f}, {1.6f, 1.1f}, {0.5f, 2.0f}, {40.0f, -0.7f}};
    for (int mode = 0; mode < 8; mode++)
        for (const auto &view : views) {
            f->device.mode = mode;
            device_clear(&f->device, 1);
            scene_place_camera(&f->device, view[0], 0.2f, 0.1f);
            turn_world(&f->device, -1.0f, -0.5f, 1.0f, view[1]);
            draw(&f->device, sphere);
            out->take(*f, "sphere mode " + std::to_string(mode) + " distance " +
                              std::to_string(view[0]));
        }
}

Vertex random_vertex(Rng *rng) {
    Vertex v{};
    v.pos = {rng->uniform(-1.6f, 1.6f), rng->uniform(-1.6f, 1.6f), rng->uniform(-1.6f, 1.6f), 1.0f};
    v.uv = {rng->uniform(-0.3f, 1.3f), rng->uniform(-0.3f, 1.3f)};
    v.color = {rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f), rng->uniform(-0.2f, 1.3f)};
    return v;
}

// Random triangles over a shared pool of vertices that grows and shrinks from frame to frame,
// with degenerate triangles (a corner repeated) and corners no triangle may be drawn with: NaN,
// infinite, huge, behind the eye, at w = 0.
void shared_pool(GuardedFrame *f, Draw draw, Pictures *out) {
    Rng rng(0x5EED3E5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vec4 odd[] = {{nan, 0, 0, 1}, {0, inf, 0, 1}, {1e38f, 0, 0, 1}, {0, 0, 0, -1},
                        {0, 0, 0, 0},   {0, 0, nan, 1}, {1e-40f, 0, 0, 1}};
    scene_place_camera(&f->device, 3.0f, 0.5f, 0.25f);
    for (int frame = 0; frame < 16; frame++) {
        Mesh m;
        const int pool = 3 + rng.below(60);
        for (int i = 0; i < pool; i++) m.vertices.push_back(random_vertex(&rng));
        for (const Vec4 &p : odd)
            if (rng.below(3) == 0) m.vertices[rng.below(pool)].pos = p;
        for (int t = 0, n = 1 + rng.below(50); t < n; t++) {
            int c[3] = {rng.below(pool), rng.below(pool), rng.below(pool)};
            if (t % 8 == 0) c[rng.below(3)] = c[rng.below(3)];
            m.indices.insert(m.indices.end(), c, c + 3);
        }
        f->device.mode = frame % 8;
        device_clear(&f->device, frame & 1);
        turn_world(&f->device, rng.uniform(-1, 1), rng.uniform(-1, 1), 1.0f, rng.uniform(-7, 7));
        draw(&f->device, m);
        out->take(*f, "pool frame " + std::to_string(frame));
    }
}

// Meshes drawn over one another without a clear (the depth test across calls), an empty mesh
// between them, and a mesh of nothing but degenerate triangles: a point, a segment, and three
// corners on one line.
void overlaid(GuardedFrame *f, Draw draw, Pictures *out) {
    Mesh big = support::sphere_mesh(8, 12, 1.0f), small = support::sphere_mesh(5, 6, 0.6f);
    for (Vertex &v : small.vertices) v.pos.x += 0.7f;
    Mesh flat;
    const float line[3][3] = {{0.0f, -0.5f, -0.5f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.5f}};
    for (const auto &p : line)
        flat.vertices.push_back({{p[0], p[1], p[2], 1}, {0.5f, 0.5f}, {1, 0.5f, 0.25f}, 1});
    flat.indices = {1, 1, 1, 0, 2, 0, 0, 1, 2, 2, 1, 0};
    const Mesh empty;
    scene_place_camera(&f->device, 3.0f, 0.0f, 0.0f);
    for (int mode = 0; mode < 8; mode++) {
        f->device.mode = mode;
        device_clear(&f->device, 0);
        turn_world(&f->device, 0.3f, 1.0f, 0.2f, 0.25f * static_cast<float>(mode));
        draw(&f->device, big);
        draw(&f->device, empty);
        draw(&f->device, small);
        draw(&f->device, flat);
        out->take(*f, "overlaid mode " + std::to_string(mode));
    }
}

struct NamedScene {
    const char *name;
    Scene scene;
};

const NamedScene scenes[] = {
    {"sphere views", sphere_views}, {"shared pool", shared_pool}, {"overlaid", overlaid}};

struct Settings {
    int path;
    int threads;
    DrawChoice choice;
};

Pictures run(const NamedScene &scene, const Settings &s, Draw draw) {
    GuardedFrame f(width, height, {.fill = s.path, .prefill = test_support::Prefill::numbered});
    test_support::split_everything(&f.device, s.threads);
    test_support::use_draw_choice(&f.device, s.choice);
    bind_checker(&f.device);
    f.device.foreground = 0x00A0B0;
    Pictures out;
    scene.scene(&f, draw, &out);
    return out;
}

TEST(DeviceDrawMesh, DrawsTheBitsOfItsTrianglesOneByOne) {
    const std::vector<DrawChoice> choices = test_support::draw_choices();
    for (const NamedScene &scene : scenes)
        for (int path : test_support::available_fill_paths())
            for (int threads : {1, 3, 8})
                for (const DrawChoice &choice : choices) {
                    // Culling drops a triangle before any thread draws it: every culling choice
                    // on one thread, both clipping choices on several.
                    if (threads != 1 && choice.culling != CULL_NONE) continue;
                    const Settings s{path, threads, choice};
                    const std::string diff =
                        pictures_difference(run(scene, s, by_mesh), run(scene, s, by_triangles));
                    EXPECT_TRUE(diff.empty())
                        << scene.name << ", " << fill_path_name(path) << " path, " << threads
                        << " threads, " << test_support::draw_choice_name(choice) << ": " << diff;
                }
}

// The demo's cube as one mesh of 24 vertices (each face its own four, for their texture
// coordinates) draws the frame scene_draw_cube draws.
TEST(DeviceDrawMesh, TheCubeAsOneMeshIsTheDemoFrame) {
    Mesh cube;
    for (const auto &face : cube_faces) {
        const int first = cube.vertex_count();
        for (int k = 0; k < 4; k++) {
            Vertex v = cube_mesh[face[k]];
            v.uv = cube_face_uv[k];
            cube.vertices.push_back(v);
        }
        cube.indices.insert(cube.indices.end(),
                            {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    for (int mode = 0; mode < 8; mode++) {
        GuardedFrame demo(width, height), mesh(width, height);
        for (GuardedFrame *f : {&demo, &mesh}) {
            bind_checker(&f->device);
            f->device.mode = mode;
            device_clear(&f->device, 1);
            scene_place_camera(&f->device, 3.5f, 0, 0);
        }
        scene_draw_cube(&demo.device, 1.0f);
        turn_world(&mesh.device, -1.0f, -0.5f, 1.0f, 1.0f);
        by_mesh(&mesh.device, cube);
        EXPECT_EQ(mesh.frame(), demo.frame()) << "mode " << mode;
        EXPECT_EQ(mesh.depth_bits(), demo.depth_bits()) << "mode " << mode;
    }
}

TEST(DeviceDrawMesh, LeavesItsArraysAlone) {
    const Mesh sphere = support::sphere_mesh(6, 8, 1.0f);
    Mesh copy = sphere;
    GuardedFrame f(width, height);
    f.device.mode = MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR;
    scene_place_camera(&f.device, 3.0f, 0, 0);
    ASSERT_EQ(device_draw_mesh(&f.device, copy.vertices.data(), copy.vertex_count(),
                               copy.indices.data(), copy.triangle_count()),
              MESH_OK);
    EXPECT_EQ(std::memcmp(copy.vertices.data(), sphere.vertices.data(),
                          sphere.vertices.size() * sizeof(Vertex)),
              0);
    EXPECT_EQ(copy.indices, sphere.indices);
    EXPECT_FALSE(f.written().empty());
}

// Every refusal, in a table: what is passed and what comes back. The checks run in the order the
// header states, so each case's first failing check decides.
TEST(DeviceDrawMesh, RefusesBadInputWholeAndDrawsNothing) {
    const Mesh m = support::sphere_mesh(4, 6, 1.0f);
    const Vertex *v = m.vertices.data();
    const int n = m.vertex_count(), t = m.triangle_count();
    // Every triangle good but the one named.
    auto spoiled = [&](int triangle, int corner, int value) {
        std::vector<int> indices = m.indices;
        indices[3 * triangle + corner] = value;
        return indices;
    };
    const std::vector<int> good = m.indices, last_past_end = spoiled(t - 1, 2, n),
                           first_negative = spoiled(0, 0, -1),
                           middle_min = spoiled(t / 2, 1, INT_MIN),
                           middle_max = spoiled(t / 2, 2, INT_MAX), zero = {0, 0, 0};
    const struct {
        const char *what;
        const Vertex *vertices;
        int vertex_count;
        const int *indices;
        int triangle_count;
        int result;
    } cases[] = {
        {"negative vertex count", v, -1, good.data(), t, MESH_BAD_COUNT},
        {"negative triangle count", v, n, good.data(), -1, MESH_BAD_COUNT},
        {"both counts INT_MIN", v, INT_MIN, good.data(), INT_MIN, MESH_BAD_COUNT},
        {"a bad count before null arrays", nullptr, -5, nullptr, 3, MESH_BAD_COUNT},
        {"3 * triangle count past INT_MAX", v, n, good.data(), INT_MAX / 3 + 1, MESH_TOO_MANY},
        {"INT_MAX triangles", v, n, good.data(), INT_MAX, MESH_TOO_MANY},
        {"null vertices", nullptr, n, good.data(), t, MESH_NULL_ARRAY},
        {"null vertices, no triangles", nullptr, n, good.data(), 0, MESH_NULL_ARRAY},
        {"null indices", v, n, nullptr, t, MESH_NULL_ARRAY},
        {"an index one past the last vertex, in the last triangle", v, n, last_past_end.data(), t,
         MESH_BAD_INDEX},
        {"index -1 in the first triangle", v, n, first_negative.data(), t, MESH_BAD_INDEX},
        {"INT_MIN in the middle", v, n, middle_min.data(), t, MESH_BAD_INDEX},
        {"INT_MAX in the middle", v, n, middle_max.data(), t, MESH_BAD_INDEX},
        {"a triangle and no vertices", nullptr, 0, zero.data(), 1, MESH_BAD_INDEX},
    };
    for (const auto &c : cases) {
        GuardedFrame f(width, height, {.prefill = test_support::Prefill::numbered});
        f.device.mode = MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR;
        scene_place_camera(&f.device, 3.0f, 0, 0);
        EXPECT_EQ(
            device_draw_mesh(&f.device, c.vertices, c.vertex_count, c.indices, c.triangle_count),
            c.result)
            << c.what;
        EXPECT_TRUE(f.written().empty()) << c.what;
        EXPECT_TRUE(f.guards_intact()) << c.what;
        EXPECT_EQ(f.depth_bits(), std::vector<uint32_t>(f.pixel_count(), 0u)) << c.what;
        EXPECT_EQ(f.device.mesh_corners, nullptr) << c.what << ": nothing is allocated";
        EXPECT_EQ(f.device.mesh_capacity, 0) << c.what;
        // The same device draws the good mesh afterwards.
        EXPECT_EQ(device_draw_mesh(&f.device, v, n, good.data(), t), MESH_OK) << c.what;
        EXPECT_FALSE(f.written().empty()) << c.what;
    }
}

TEST(DeviceDrawMesh, AnEmptyMeshDrawsAndAllocatesNothing) {
    const Mesh m = support::sphere_mesh(4, 6, 1.0f);
    GuardedFrame f(width, height, {.prefill = test_support::Prefill::numbered});
    f.device.mode = MODE_WIREFRAME | MODE_COLOR;
    scene_place_camera(&f.device, 3.0f, 0, 0);
    EXPECT_EQ(device_draw_mesh(&f.device, nullptr, 0, nullptr, 0), MESH_OK);
    EXPECT_EQ(device_draw_mesh(&f.device, m.vertices.data(), m.vertex_count(), nullptr, 0),
              MESH_OK);
    EXPECT_EQ(device_draw_mesh(&f.device, m.vertices.data(), m.vertex_count(), m.indices.data(), 0),
              MESH_OK);
    EXPECT_TRUE(f.written().empty());
    EXPECT_EQ(f.depth_bits(), std::vector<uint32_t>(f.pixel_count(), 0u));
    EXPECT_EQ(f.device.mesh_corners, nullptr);
    EXPECT_EQ(f.device.mesh_capacity, 0);
}

// The room grows to the most vertices any mesh had, refusals and smaller meshes leave it, and
// device_release frees it (a leak or a double free shows under the address sanitizer).
TEST(DeviceDrawMesh, RoomForCornersGrowsToTheLargestMeshAndStays) {
    const Mesh small = support::sphere_mesh(3, 4, 1.0f), large = support::sphere_mesh(9, 9, 1.0f);
    GuardedFrame f(width, height);
    f.device.mode = MODE_COLOR;
    scene_place_camera(&f.device, 3.0f, 0, 0);
    auto draw = [&](const Mesh &m) {
        return device_draw_mesh(&f.device, m.vertices.data(), m.vertex_count(), m.indices.data(),
                                m.triangle_count());
    };
    ASSERT_EQ(draw(small), MESH_OK);
    EXPECT_EQ(f.device.mesh_capacity, small.vertex_count());
    ASSERT_EQ(draw(large), MESH_OK);
    EXPECT_EQ(f.device.mesh_capacity, large.vertex_count());
    const Corner *room = f.device.mesh_corners;
    ASSERT_EQ(draw(small), MESH_OK);
    ASSERT_EQ(draw(large), MESH_OK);
    EXPECT_EQ(device_draw_mesh(&f.device, large.vertices.data(), -1, large.indices.data(), 1),
              MESH_BAD_COUNT);
    EXPECT_EQ(f.device.mesh_capacity, large.vertex_count());
    EXPECT_EQ(f.device.mesh_corners, room);
    device_release(&f.device);
    EXPECT_EQ(f.device.mesh_corners, nullptr);
    EXPECT_EQ(f.device.mesh_capacity, 0);
    device_release(&f.device); // frees nothing more
    device_init(&f.device, width, height, f.row(0));
    EXPECT_EQ(f.device.mesh_corners, nullptr);
    EXPECT_EQ(f.device.mesh_capacity, 0);
}

} // namespace
