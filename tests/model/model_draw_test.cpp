// A model seen from the caller's camera: which cameras are refused, the file's right-handed
// space shown unmirrored from either side, and the lighting along the camera's line of sight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/model_draw.h"
#include "model/model_view.h"
#include "raster/device.h"

using namespace orrelin;

namespace {

// Two upright triangles in the plane z = 0 facing +z: red on the +x side, green on the -x side.
Model two_colours() {
    // Both triangles have their base at y = -1 and their tip at y = 1, with a gap from x = -0.2 to
    // 0.2 between them. The colours tell the sides apart, so a mirrored picture shows at once.
    Model model;
    const float xs[2][3] = {{0.2f, 2.0f, 1.1f}, {-2.0f, -0.2f, -1.1f}};
    const Color colours[2] = {{1, 0, 0}, {0, 1, 0}};
    for (int t = 0; t < 2; t++) {
        const float ys[3] = {-1, -1, 1};
        for (int k = 0; k < 3; k++) {
            model.vertices.push_back({{xs[t][k], ys[k], 0, 1}, {0, 0}, colours[t], 1});
            model.normals.push_back({0, 0, 1, 0});
            // Indices count from the part's first vertex, so both parts use 0, 1 and 2.
            model.indices.push_back(k);
        }
        // No texture, then three vertices and one triangle for each part; the second part starts
        // at vertex 3 and index 3.
        model.parts.push_back({-1, 3 * t, 3, 3 * t, 1});
    }
    model.radius = 2;
    return model;
}

// The frame of model from camera, 0x00RRGGBB, row 0 at the top.
std::vector<uint32_t> frame_of(const Model &model, const ModelCamera &camera, int threads = 1) {
    constexpr int width = 80, height = 60;
    // The device draws into this vector, which stays valid after device_release and is what the
    // caller gets.
    std::vector<uint32_t> pixels(width * height);
    Device device;
    device_init(&device, width, height, pixels.data());
    device_set_threads(&device, threads);
    device_set_clipping(&device, CLIP_CUT);
    ModelFrame frame;
    model_frame_init(&frame, &model);
    EXPECT_EQ(model_render_camera(&device, &frame, MODE_COLOR, &camera), MESH_OK);
    device_release(&device);
    return pixels;
}

uint32_t red_of(uint32_t p) {
    return (p >> 16) & 255;
}
uint32_t green_of(uint32_t p) {
    return (p >> 8) & 255;
}

TEST(ModelOwnCamera, RefusesWhatCannotBePlaced) {
    struct Case {
        ModelCamera camera;
        const char *error;
    };
    const float nan = std::nanf("");
    // Each camera starts from the defaults and breaks one rule, so the message shows which check
    // refused it.
    ModelCamera same, along, flat, nan_eye, wide, no_fov, near_far, infinite_far;
    same.target = same.eye;
    along.up = {0, 0, 1, 0};
    flat.up = {0, 0, 0, 0};
    nan_eye.eye.y = nan;
    // The nearest float to pi, a hair above it, so the upper end of the range is tried at its
    // edge.
    wide.fov = 3.1415927f;
    no_fov.fov = 0;
    // Equal planes are refused as well: near must be strictly less than far.
    near_far.near_plane = near_far.far_plane = 2;
    infinite_far.far_plane = INFINITY;
    for (const Case &c : {
             Case{same, "bad camera: eye and target are the same point"},
             Case{along, "bad camera: up is zero or along the line of sight"},
             Case{flat, "bad camera: up is zero or along the line of sight"},
             Case{nan_eye, "bad camera: eye, target and up must be finite"},
             Case{wide, "bad camera: fov must lie between 0 and pi radians"},
             Case{no_fov, "bad camera: fov must lie between 0 and pi radians"},
             Case{near_far, "bad camera: near must be positive and less than far"},
             Case{infinite_far, "bad camera: fov, near and far must be finite"},
         }) {
        std::string error;
        EXPECT_FALSE(model_camera_check(&c.camera, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // The defaults must pass as they stand, since the cases above and other tests change only
    // single members of them.
    const ModelCamera fine;
    EXPECT_TRUE(model_camera_check(&fine, &error));
}

TEST(ModelOwnCamera, ShowsTheFileUnmirroredFromEitherSide) {
    const Model model = two_colours();
    ModelCamera front, back;
    front.eye = {0, 0, 2.5f, 1};
    back.eye = {0, 0, -2.5f, 1};
    const std::vector<uint32_t> seen_front = frame_of(model, front);
    const std::vector<uint32_t> seen_back = frame_of(model, back);
    // Row 38 lies below the middle, where the triangles are wider, and the columns lie 13 on
    // either side of the centre at 40.
    const int right = 38 * 80 + 53, left = 38 * 80 + 27;
    const uint32_t right_front = seen_front[right], left_front = seen_front[left];
    const uint32_t right_back = seen_back[right], left_back = seen_back[left];
    // From the front +x lies on the right; from behind, on the left. Lit face-on: full colour.
    EXPECT_EQ(right_front, 0xFF0000u);
    EXPECT_EQ(left_front, 0x00FF00u);
    // From behind, the normals point away from the camera, yet full brightness is expected: the
    // light must not depend on which side is seen.
    EXPECT_EQ(red_of(left_back), 255u);
    EXPECT_EQ(green_of(right_back), 255u);
    // The number of threads must not change a single pixel.
    EXPECT_EQ(frame_of(model, front, 4), seen_front);
}

TEST(ModelOwnCamera, LightsAlongTheLineOfSight) {
    const Model model = two_colours();
    ModelCamera slanted;
    slanted.eye = {5, 0, 5, 1}; // 45 degrees: light = 0.25 + 0.75 * cos 45
    const std::vector<uint32_t> seen = frame_of(model, slanted);
    uint32_t brightest = 0;
    // Only pixels without green or blue count, which leaves out the green triangle. The plane has
    // one normal, so its brightest red gives the light.
    for (uint32_t p : seen)
        if (green_of(p) == 0 && red_of(p) > brightest && (p & 255) == 0) brightest = red_of(p);
    const float light = 0.25f + 0.75f * 0.70710677f;
    // The light is about 0.780, or 199 of 255, so values from 198 to 200 pass. Full light would
    // give 255.
    EXPECT_NEAR(static_cast<float>(brightest), light * 255.0f, 1.5f);
}

} // namespace
