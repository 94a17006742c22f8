/*
 * Draws one demo frame from a fixed cube. The camera step and the cube step each store one matrix
 * in the device's transform and call transform_update, so both must be done before the first face
 * is drawn. Each face then goes to device_draw_triangle as two triangles, under the mode set at
 * the start of the frame.
 */
#include "scene/scene.h"

#include "raster/triangle.h"

namespace orrelin {

const Vertex cube_mesh[8] = {
    {{1, -1, 1, 1}, {0, 0}, {1.0f, 0.2f, 0.2f}, 1},
    {{-1, -1, 1, 1}, {0, 1}, {0.2f, 1.0f, 0.2f}, 1},
    {{-1, 1, 1, 1}, {1, 1}, {0.2f, 0.2f, 1.0f}, 1},
    {{1, 1, 1, 1}, {1, 0}, {1.0f, 0.2f, 1.0f}, 1},
    {{1, -1, -1, 1}, {0, 0}, {1.0f, 1.0f, 0.2f}, 1},
    {{-1, -1, -1, 1}, {0, 1}, {0.2f, 1.0f, 1.0f}, 1},
    {{-1, 1, -1, 1}, {1, 1}, {1.0f, 0.3f, 0.3f}, 1},
    {{1, 1, -1, 1}, {1, 0}, {0.2f, 1.0f, 0.3f}, 1},
};

const int cube_faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1},
                              {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};

const TexCoord cube_face_uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

uint32_t checker_texels[256 * 256];

void scene_draw_face(Device *device, int a, int b, int c, int d) {
    // Copies, because cube_mesh is const and a corner shared by three faces needs different
    // texture coordinates in each.
    Vertex p1 = cube_mesh[a], p2 = cube_mesh[b], p3 = cube_mesh[c], p4 = cube_mesh[d];
    p1.uv = cube_face_uv[0];
    p2.uv = cube_face_uv[1];
    p3.uv = cube_face_uv[2];
    p4.uv = cube_face_uv[3];
    device_draw_triangle(device, &p1, &p2, &p3);
    // Starting at p3 keeps the winding of the first triangle, so culling by facing treats both
    // halves of a flat face alike.
    device_draw_triangle(device, &p3, &p4, &p1);
}

void scene_draw_cube(Device *device, float theta) {
    Mat4 m;
    mat4_rotation(&m, -1.0f, -0.5f, 1.0f, theta);
    device->transform.world = m;
    transform_update(&device->transform);

    for (const auto &f : cube_faces) scene_draw_face(device, f[0], f[1], f[2], f[3]);
}

void scene_place_camera(Device *device, float x, float y, float z) {
    Vec4 eye = {x, y, z, 1}, at = {0, 0, 0, 1}, up = {0, 0, 1, 1};
    mat4_look_at(&device->transform.view, &eye, &at, &up);
    transform_update(&device->transform);
}

void scene_make_checker(Device *device) {
    // An odd sum of square indices gives white: row 0, column 40 gives 1 + 0, white; row 40,
    // column 40 gives 1 + 1, orchid.
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++)
            checker_texels[i * 256 + j] = (j / 32 + i / 32) & 1 ? 0xFFFFFFu : 0xDA70D6u;
    device_set_texture(device, checker_texels, 1024, 256, 256);
}

void scene_render_frame(Device *device, int mode, float angle, float distance) {
    device->mode = mode;
    device_clear(device, 1);
    scene_place_camera(device, distance, 0, 0);
    scene_draw_cube(device, angle);
}

} // namespace orrelin
