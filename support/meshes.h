#pragma once

// Indexed meshes for the tests, the fuzz target and the benchmarks: a sphere of shared vertices,
// and the reference way of drawing any mesh, its triangles one by one.

#include <cmath>
#include <vector>

#include "pipeline/vertex.h"
#include "raster/device.h"
#include "raster/triangle.h"

namespace support {

struct Mesh {
    std::vector<orrelin::Vertex> vertices;
    std::vector<int> indices; // three a triangle
    int vertex_count() const { return static_cast<int>(vertices.size()); }
    int triangle_count() const { return static_cast<int>(indices.size() / 3); }
};

// A sphere of the given radius about the origin: rings + 1 circles of latitude from the +z pole
// to the -z pole, each of segments + 1 vertices (the first and the last in the same place, with
// u 0 and 1), and two triangles for every cell between them. Every inner vertex is a corner of
// six triangles, and the cells at the poles give zero-area triangles. Colours follow the
// position, u runs around the sphere and v from pole to pole.
inline Mesh sphere_mesh(int rings, int segments, float radius) {
    Mesh m;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; r++) {
        const float phi = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; s++) {
            const float theta = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            // The double functions, rounded to float, give the same floats on every build.
            const float sin_phi = static_cast<float>(std::sin(static_cast<double>(phi)));
            const float cos_phi = static_cast<float>(std::cos(static_cast<double>(phi)));
            const float sin_theta = static_cast<float>(std::sin(static_cast<double>(theta)));
            const float cos_theta = static_cast<float>(std::cos(static_cast<double>(theta)));
            const float x = sin_phi * cos_theta, y = sin_phi * sin_theta, z = cos_phi;
            orrelin::Vertex v{};
            v.pos = {radius * x, radius * y, radius * z, 1.0f};
            v.uv = {static_cast<float>(s) / static_cast<float>(segments),
                    static_cast<float>(r) / static_cast<float>(rings)};
            v.color = {0.5f + 0.5f * x, 0.5f + 0.5f * y, 0.5f + 0.5f * z};
            v.rhw = 1.0f;
            m.vertices.push_back(v);
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; r++)
        for (int s = 0; s < segments; s++) {
            const int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

// The mesh's triangles through device_draw_triangle, one by one in index order: what
// device_draw_mesh must draw. The indices must lie inside the vertices.
inline void draw_one_by_one(orrelin::Device *device, const orrelin::Vertex *vertices,
                            const int *indices, int triangle_count) {
    for (int t = 0; t < triangle_count; t++) {
        const int *c = indices + 3 * t;
        orrelin::device_draw_triangle(device, &vertices[c[0]], &vertices[c[1]], &vertices[c[2]]);
    }
}

inline void draw_one_by_one(orrelin::Device *device, const Mesh &mesh) {
    draw_one_by_one(device, mesh.vertices.data(), mesh.indices.data(), mesh.triangle_count());
}

} // namespace support
