// device_draw_mesh on many threads: on every thread count and fill path, the frame and depth bits
// of its triangles drawn one by one with device_draw_triangle on one thread, on the reference
// path. The meshes load the rows unevenly (thousands of tiny triangles, a few that cover the
// device and more), overlap in depth in every order, are degenerate or are cut at the view
// volume, and meshes and single triangles follow one another without a clear; the devices' heights
// put the edges between the threads' rows everywhere, and one device's rows run bottom up.

#include "raster/mesh.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "math/mat4.h"
#include "raster/triangle.h"
#include "scene/scene.h"
#include "support/meshes.h"
#include "tests/support/checker.h"
#include "tests/support/draw_choices.h"
#include "tests/support/fill_paths.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/pictures.h"
#include "tests/support/threads.h"

using namespace orrelin;

namespace {

using support::Mesh;
using test_support::DrawChoice;
using test_support::GuardedFrame;
using test_support::Pictures;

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

// Each mode in turn on a fresh clear (the grey ramp in odd modes, the background in even ones),
// a picture after each.
template <typename Picture> void in_every_mode(GuardedFrame *f, Pictures *out, Picture picture) {
    for (int mode = 0; mode < 8; mode++) {
        f->device.mode = mode;
        device_clear(&f->device, mode & 1);
        picture();
        out->take(*f, "mode " + std::to_string(mode));
    }
}

// With world and view as device_init leaves them (the identity), positions are in view space:
// x to the right, y up, z ahead of the eye, which is clip space's w.
struct View {
    float aspect;
    explicit View(const Device *d)
        : aspect(static_cast<float>(d->width) / static_cast<float>(d->height)) {}
    // The point at depth z seen at (x, y) of the view, -1 to 1 from edge to edge.
    Vec4 at(float x, float y, float z) const { return {x * z * aspect, y * z, z, 1.0f}; }
};

Color tint(int k) {
    const auto part = [](int n) { return static_cast<float>(n % 11) * 0.1f; };
    return {part(3 * k + 1), part(7 * k + 4), part(5 * k + 9)};
}

Vertex corner(Vec4 pos, float u, float v, int k) {
    return {pos, {u, v}, tint(k), 1.0f};
}

// The rectangle (x0, y0) to (x1, y1) of the view, its corners in order around it at the depths
// z, as two triangles over four vertices of its own; odd k winds them the other way, so that each
// culling choice drops some quads. The texture and colours shift with k.
void add_quad(Mesh *m, const View &view, const float (&rect)[4], const float (&z)[4], int k) {
    const int first = m->vertex_count();
    const float xs[4] = {rect[0], rect[2], rect[2], rect[0]};
    const float ys[4] = {rect[1], rect[1], rect[3], rect[3]};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int c = 0; c < 4; c++)
        m->vertices.push_back(corner(view.at(xs[c], ys[c], z[c]),
                                     us[c] + 0.1f * static_cast<float>(k), vs[c], k + c));
    if (k % 2 == 0)
        m->indices.insert(m->indices.end(),
                          {first, first + 1, first + 2, first + 2, first + 3, first});
    else
        m->indices.insert(m->indices.end(),
                          {first, first + 3, first + 2, first + 2, first + 1, first});
}

struct Quad {
    float rect[4];
    float z[4];
};

Mesh quads(const View &view, const std::vector<Quad> &list) {
    Mesh m;
    for (size_t k = 0; k < list.size(); k++)
        add_quad(&m, view, list[k].rect, list[k].z, static_cast<int>(k));
    return m;
}

// Thousands of triangles of a pixel or two each, fewer and larger under ThreadSanitizer: a grid
// over the whole view and a little past its edges, its depth jagged from corner to corner and
// every other cell wound the other way, and a small sphere of finer triangles in front of it.
// Each of the grid's triangles comes twice in a row, the second time with other texels and
// colours at the very same depths, so that it is seen only when drawn after the first.
Mesh tiny_mesh(const View &view) {
    const int cells = ORRELIN_THREAD_SANITIZER ? 12 : 30;
    const int row = cells + 1, copy = row * row;
    Mesh m;
    for (int again = 0; again < 2; again++)
        for (int i = 0; i <= cells; i++)
            for (int j = 0; j <= cells; j++) {
                const float x = -1.05f + 2.1f * static_cast<float>(j) / static_cast<float>(cells);
                const float y = -1.05f + 2.1f * static_cast<float>(i) / static_cast<float>(cells);
                const float z = 5.0f + 0.1f * static_cast<float>((i * i + 3 * j) % 7);
                m.vertices.push_back(corner(view.at(x, y, z),
                                            0.5f * (x + 1) + 0.37f * static_cast<float>(again),
                                            0.5f * (1 - y), i + j + 5 * again));
            }
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++) {
            const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            const int corners[2][3] = {{a, b, d}, {d, c, a}};
            for (const auto &t : corners)
                for (int again = 0; again < 2; again++) {
                    const int k = (i + j) % 2 == 0 ? 1 : 2; // the winding
                    m.indices.insert(m.indices.end(), {t[0] + again * copy, t[k] + again * copy,
                                                       t[3 - k] + again * copy});
                }
        }
    const Mesh sphere = ORRELIN_THREAD_SANITIZER ? support::sphere_mesh(6, 10, 0.5f)
                                                 : support::sphere_mesh(16, 24, 0.5f);
    const int first = m.vertex_count();
    for (Vertex v : sphere.vertices) {
        v.pos.z += 3.5f;
        m.vertices.push_back(v);
    }
    for (int index : sphere.indices) m.indices.push_back(first + index);
    return m;
}

void tiny_triangles(GuardedFrame *f, Draw draw, Pictures *out) {
    const Mesh m = tiny_mesh(View(&f->device));
    in_every_mode(f, out, [&] { draw(&f->device, m); });
}

// A few triangles each over the whole device: inside the view volume, past its sides within the
// guard band and far beyond it (drawn only when cut), tilted so that they cross one another.
void huge_triangles(GuardedFrame *f, Draw draw, Pictures *out) {
    const View view(&f->device);
    Mesh m = quads(view, {{{-0.999f, -0.999f, 0.999f, 0.999f}, {4, 4, 4, 4}},
                          {{-1.9f, -1.9f, 1.9f, 1.9f}, {2, 9, 9, 2}}});
    const int first = m.vertex_count();
    m.vertices.push_back(corner(view.at(-40, -40, 3), 0, 0, 5));
    m.vertices.push_back(corner(view.at(40, -40, 6), 1, 0, 6));
    m.vertices.push_back(corner(view.at(0, 40, 5), 0.5f, 1, 7));
    m.vertices.push_back(corner(view.at(-0.999f, 0.999f, 2.5f), 0, 1, 8));
    m.indices.insert(m.indices.end(), {first, first + 1, first + 2, 0, 1, first + 3});
    in_every_mode(f, out, [&] { draw(&f->device, m); });
}

// Quads over the same area near to far, far to near, interleaved, at equal depths (where only
// the order decides which is seen) and through one another.
void layered(GuardedFrame *f, Draw draw, Pictures *out) {
    const float a[4] = {-0.9f, -0.8f, 0.6f, 0.9f}, b[4] = {-0.5f, -0.95f, 0.95f, 0.4f};
    std::vector<Quad> list;
    for (float z : {2.0f, 3.0f, 4.0f, 5.0f})
        list.push_back({{a[0], a[1], a[2], a[3]}, {z, z, z, z}});
    for (float z : {9.0f, 8.0f, 7.0f, 6.0f})
        list.push_back({{b[0], b[1], b[2], b[3]}, {z, z, z, z}});
    const float interleaved[] = {3.5f, 2.5f, 4.5f, 1.5f, 5.5f};
    for (int k = 0; k < 5; k++) {
        const float d = 0.07f * static_cast<float>(k), z = interleaved[k];
        list.push_back({{-0.7f + d, -0.6f - d, 0.3f + d, 0.7f - d}, {z, z, z, z}});
    }
    for (int k = 0; k < 4; k++)
        list.push_back({{-0.3f, -0.99f, 0.3f, 0.99f}, {1.2f, 1.2f, 1.2f, 1.2f}});
    list.push_back({{-0.99f, -0.99f, 0.99f, 0.99f}, {1.5f, 1.5f, 7, 7}});
    list.push_back({{-0.99f, -0.99f, 0.99f, 0.99f}, {7, 1.5f, 1.5f, 7}});
    const Mesh m = quads(View(&f->device), list);
    in_every_mode(f, out, [&] { draw(&f->device, m); });
}

// Triangles of no area between ordinary ones: a corner three times, a corner twice (segments
// down every row, across one row, on a slant), three corners on one line, and a sliver thinner
// than a pixel from the top row to the bottom. Their edges are still drawn as lines.
void degenerate(GuardedFrame *f, Draw draw, Pictures *out) {
    const View view(&f->device);
    Mesh m = quads(view, {{{-0.95f, -0.95f, 0.95f, 0.95f}, {4, 4, 4, 4}}});
    const float points[][3] = {
        // 4-6: from the top row to the bottom, and its middle
        {0.1f, 0.999f, 2},
        {0.1f, -0.999f, 2},
        {0.1f, 0, 2},
        // 7, 8: across one row
        {-0.9f, 0.3f, 2},
        {0.9f, 0.3f, 2},
        // 9-11: on a slant
        {-0.8f, -0.9f, 3},
        {0, 0, 3},
        {0.8f, 0.9f, 3},
        // 12: a point
        {0.5f, 0.5f, 2},
        // 13-15: a sliver from the top row to the bottom
        {-0.4f, 0.999f, 2},
        {-0.399f, -0.999f, 2},
        {-0.4f, -0.999f, 2},
        // 16-18: an ordinary triangle in front
        {-0.6f, -0.7f, 1.5f},
        {0.7f, -0.2f, 1.5f},
        {-0.1f, 0.8f, 1.5f},
    };
    for (int k = 0; k < static_cast<int>(std::size(points)); k++)
        m.vertices.push_back(corner(view.at(points[k][0], points[k][1], points[k][2]),
                                    0.1f * static_cast<float>(k), 0.5f, k));
    // After the quad: the point, a segment, three corners on it, a row, a slant, the sliver, the
    // ordinary triangle, then segments and a point again, their corners in other orders.
    m.indices.insert(m.indices.end(), {12, 12, 12, 4,  4,  5,  6, 4, 5, 7,  8, 7,  9, 10, 11,
                                       13, 14, 15, 16, 17, 18, 5, 4, 4, 11, 9, 10, 8, 8,  8});
    in_every_mode(f, out, [&] { draw(&f->device, m); });
}

// Triangles that cross the near plane (to behind the eye and onto its plane), the far plane, both,
// and the guard band far out, and some wholly behind the eye or past the far plane.
void clipped(GuardedFrame *f, Draw draw, Pictures *out) {
    const View view(&f->device);
    const float corners[][3] = {
        {-0.8f, -0.7f, 0.5f}, {0.9f, -0.2f, 3},   {-0.2f, 0.9f, 3},   // near
        {0.7f, 0.8f, -2},     {-0.9f, 0.1f, 4},   {0.3f, -0.9f, 2},   // behind the eye
        {0.2f, 0.2f, 0},      {0.95f, -0.9f, 5},  {-0.95f, -0.6f, 5}, // on the eye's plane
        {-0.6f, 0.6f, 300},   {0.8f, 0.5f, 700},  {0.1f, -0.8f, 450}, // far
        {-0.9f, -0.9f, 0.2f}, {0.9f, 0.1f, 900},  {-0.3f, 0.95f, 5},  // near and far
        {-6, -5, 3},          {7, -6, 3.5f},      {0.5f, 8, 4},       // past the guard band
        {-1e6f, -1e6f, 6},    {1e6f, -2e5f, 6},   {0, 1e6f, 6},       // far past it
        {0.2f, 0.1f, -1},     {0.5f, 0.4f, -2},   {-0.3f, 0.6f, -3},  // behind the eye
        {0.1f, 0.1f, 600},    {0.6f, -0.4f, 700}, {-0.5f, 0.7f, 800}, // past the far plane
    };
    Mesh m;
    const int count = static_cast<int>(std::size(corners));
    for (int k = 0; k < count; k++)
        m.vertices.push_back(corner(view.at(corners[k][0], corners[k][1], corners[k][2]),
                                    0.5f * static_cast<float>(k % 3),
                                    0.3f * static_cast<float>(k % 4), k));
    // Every other triangle wound the other way.
    for (int first = 0; first < count; first += 3) {
        const int turn = first / 3 % 2;
        m.indices.insert(m.indices.end(), {first, first + 1 + turn, first + 2 - turn});
    }
    in_every_mode(f, out, [&] { draw(&f->device, m); });
}

// Meshes and single triangles one after another without a clear, overlapping at equal depths so
// that each call must see what the call before it drew: a triangle, a quad, a triangle, a sphere
// with more vertices than any mesh before it, the quad again and a one-triangle mesh right after
// it, and a last triangle.
void calls_in_a_row(GuardedFrame *f, Draw draw, Pictures *out) {
    Device *d = &f->device;
    const View view(d);
    const Mesh quad = quads(view, {{{-0.8f, -0.9f, 0.7f, 0.6f}, {3, 3, 3, 3}}});
    Mesh sphere = ORRELIN_THREAD_SANITIZER ? support::sphere_mesh(6, 8, 1.5f)
                                           : support::sphere_mesh(12, 16, 1.5f);
    for (Vertex &v : sphere.vertices) v.pos.z += 3.2f;
    Mesh one;
    one.vertices = {corner(view.at(-0.99f, 0.99f, 3), 0, 0, 1),
                    corner(view.at(0.99f, 0.2f, 3), 1, 0, 2),
                    corner(view.at(-0.2f, -0.99f, 3), 0, 1, 3)};
    one.indices = {0, 1, 2};
    const Vertex t[] = {
        corner(view.at(-0.9f, -0.95f, 3), 0, 0, 4), corner(view.at(0.95f, -0.7f, 3), 1, 1, 5),
        corner(view.at(0.1f, 0.95f, 3), 0, 1, 6), corner(view.at(0.9f, 0.95f, 3), 1, 0, 7)};
    in_every_mode(f, out, [&] {
        device_draw_triangle(d, &t[0], &t[1], &t[2]);
        draw(d, quad);
        device_draw_triangle(d, &t[3], &t[1], &t[0]);
        draw(d, sphere);
        draw(d, quad);
        draw(d, one);
        device_draw_triangle(d, &t[2], &t[3], &t[0]);
    });
}

using Scene = void (*)(GuardedFrame *f, Draw draw, Pictures *out);

struct NamedScene {
    const char *name;
    Scene scene;
};

const NamedScene scenes[] = {{"tiny_triangles", tiny_triangles},
                             {"huge_triangles", huge_triangles},
                             {"layered", layered},
                             {"degenerate", degenerate},
                             {"clipped", clipped},
                             {"calls_in_a_row", calls_in_a_row}};

void PrintTo(const NamedScene &scene, std::ostream *os) {
    *os << scene.name;
}

// One row, fewer rows than most thread counts, a prime number of rows, taller than wide, and rows
// bottom up in memory with padding after each.
struct Shape {
    const char *name;
    int width, height;
    bool bottom_up = false;
    int row_padding = 0;
};

const Shape shapes[] = {{"61x1", 61, 1},
                        {"45x7", 45, 7},
                        {"100x131", 100, 131},
                        {"23x90", 23, 90},
                        {"70x53_bottom_up_padded", 70, 53, true, 3}};

struct Settings {
    const Shape *shape;
    int path;
    int threads;
    DrawChoice choice;
};

Pictures run(const NamedScene &scene, const Settings &s, Draw draw) {
    GuardedFrame f(s.shape->width, s.shape->height,
                   {.fill = s.path,
                    .prefill = test_support::Prefill::numbered,
                    .row_padding = s.shape->row_padding,
                    .bottom_up = s.shape->bottom_up});
    test_support::split_everything(&f.device, s.threads);
    EXPECT_EQ(device_thread_count(&f.device), s.threads) << "the system gave fewer threads";
    test_support::use_draw_choice(&f.device, s.choice);
    test_support::bind_checker(&f.device);
    f.device.foreground = 0x00A0B0;
    f.device.background = 0x203040;
    Pictures out;
    scene.scene(&f, draw, &out);
    return out;
}

// One thread and every count the threaded tests use.
const int counts[] = {1, test_support::thread_counts[0], test_support::thread_counts[1],
                      test_support::thread_counts[2], test_support::thread_counts[3]};

// Culling drops whole triangles before any of them is drawn: the culled choices on a few counts,
// the others on every count.
bool on_this_count(const DrawChoice &choice, int threads) {
    return choice.culling == CULL_NONE || threads == 1 || threads == 3 || threads == 8;
}

// Each scene on each shape is a test of its own. Each run fills by one path, the paths taken in
// turn along the choices and counts from a place that moves with the shape, so that every path
// meets every count.
class MeshOnThreads : public testing::TestWithParam<std::tuple<NamedScene, size_t>> {};

TEST_P(MeshOnThreads, DrawsTheBitsOfItsTrianglesOneByOneOnOneThread) {
    const NamedScene &scene = std::get<0>(GetParam());
    const size_t shape_index = std::get<1>(GetParam());
    const Shape &shape = shapes[shape_index];
    const std::vector<int> paths = test_support::available_fill_paths();
    size_t turn = shape_index;
    for (const DrawChoice &choice : test_support::draw_choices()) {
        const Pictures expected = run(scene, {&shape, FILL_REFERENCE, 1, choice}, by_triangles);
        for (int threads : counts) {
            if (!on_this_count(choice, threads)) continue;
            const int path = paths[turn++ % paths.size()];
            const std::string diff = test_support::pictures_difference(
                run(scene, {&shape, path, threads, choice}, by_mesh), expected);
            EXPECT_TRUE(diff.empty())
                << fill_path_name(path) << " path, " << threads << " threads, "
                << test_support::draw_choice_name(choice) << ": " << diff;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(scenes, MeshOnThreads,
                         testing::Combine(testing::ValuesIn(scenes),
                                          testing::Range(size_t{0}, std::size(shapes))),
                         [](const testing::TestParamInfo<std::tuple<NamedScene, size_t>> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    shapes[std::get<1>(info.param)].name;
                         });

} // namespace
