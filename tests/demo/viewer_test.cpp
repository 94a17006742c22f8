// The viewer's moves as a function of what is held and done and of the time passed: held keys act
// at a rate per second whatever the frame rate, a stall counts as one capped step, a drag turns by
// pixels, the wheel zooms by steps, and the zoom and pitch stay within their bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "demo/viewer.h"

using namespace orrelin;

namespace {

struct Case {
    const char *what;
    ViewerInput input;
    float seconds; // each step's
    int steps;
    float yaw, pitch, zoom; // the view after the steps, from the default view
};

constexpr float yaw0 = MODEL_VIEW_YAW;
constexpr float pitch0 = MODEL_VIEW_PITCH;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

const Case cases[] = {
    {"Left for half a second at 100 frames a second",
     {1, 0, 0, 0, 0, 0, 0},
     0.01f,
     50,
     yaw0 + 0.5f,
     pitch0,
     1},
    {"Left for half a second at 10 frames a second",
     {1, 0, 0, 0, 0, 0, 0},
     0.05f,
     10,
     yaw0 + 0.5f,
     pitch0,
     1},
    {"Right for two seconds at 500 frames a second",
     {0, 1, 0, 0, 0, 0, 0},
     0.002f,
     1000,
     yaw0 - 2.0f,
     pitch0,
     1},
    {"Left and Right together", {1, 1, 0, 0, 0, 0, 0}, 0.05f, 10, yaw0, pitch0, 1},
    {"a stall of five seconds is one capped step",
     {1, 0, 0, 0, 0, 0, 0},
     5.0f,
     1,
     yaw0 + VIEWER_MAX_STEP,
     pitch0,
     1},
    {"a clock going back counts as no time", {1, 0, 0, 0, 0, 0, 0}, -1.0f, 1, yaw0, pitch0, 1},
    {"no number counts as no time", {1, 0, 0, 0, 0, 0, 0}, nan, 1, yaw0, pitch0, 1},
    {"Up for a second", {0, 0, 1, 0, 0, 0, 0}, 0.1f, 10, yaw0, pitch0, 1.5f},
    {"Down for a long time stops at the nearest zoom out",
     {0, 0, 0, 1, 0, 0, 0},
     0.1f,
     100,
     yaw0,
     pitch0,
     VIEWER_MIN_ZOOM},
    {"a drag of 100 pixels right", {0, 0, 0, 0, 100, 0, 0}, 0, 1, yaw0 - 1.0f, pitch0, 1},
    {"a drag of 50 pixels down", {0, 0, 0, 0, 0, 50, 0}, 0, 1, yaw0, pitch0 + 0.5f, 1},
    {"a drag far up stops short of straight below",
     {0, 0, 0, 0, 0, -1000, 0},
     0,
     1,
     yaw0,
     -VIEWER_MAX_PITCH,
     1},
    {"two wheel steps away", {0, 0, 0, 0, 0, 0, 2}, 0, 1, yaw0, pitch0, 1.5625f},
    {"one wheel step toward", {0, 0, 0, 0, 0, 0, -1}, 0, 1, yaw0, pitch0, 0.8f},
    {"many steps away stop at the nearest zoom",
     {0, 0, 0, 0, 0, 0, 1000},
     0,
     1,
     yaw0,
     pitch0,
     VIEWER_MAX_ZOOM},
    {"many steps toward stop at the furthest",
     {0, 0, 0, 0, 0, 0, -1000},
     0,
     1,
     yaw0,
     pitch0,
     VIEWER_MIN_ZOOM},
};

TEST(Viewer, MovesAtItsRatesByTheDragAndTheWheel) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelView view;
        for (int i = 0; i < c.steps; i++) viewer_update(&view, &c.input, c.seconds);
        // Steps of different lengths round differently: the same to a few parts in a million.
        EXPECT_NEAR(view.yaw, c.yaw, 2e-5f);
        EXPECT_NEAR(view.pitch, c.pitch, 1e-6f);
        EXPECT_NEAR(view.zoom, c.zoom, 1e-6f);
        EXPECT_EQ(view.fov, MODEL_VIEW_FOV);
    }
}

// One wheel step away and one back is where it started, to a rounding.
TEST(Viewer, AWheelStepAndItsReturnComeBack) {
    ModelView view;
    const ViewerInput in = {0, 0, 0, 0, 0, 0, 1}, out = {0, 0, 0, 0, 0, 0, -1};
    for (int i = 0; i < 5; i++) {
        viewer_update(&view, &in, 0);
        viewer_update(&view, &out, 0);
    }
    EXPECT_NEAR(view.zoom, 1.0f, 1e-6f);
}

} // namespace
