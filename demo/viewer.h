#pragma once

#include "model/model_view.h"

// How the model viewer moves its view, as a function of what the user holds and did and of the
// time since the last frame, so that a test can drive it with a clock of its own.
//
// Held keys act at a rate per second, whatever the frame rate: Left and Right turn the yaw at
// VIEWER_TURN_RATE, Up and Down change the zoom at VIEWER_ZOOM_RATE. A step never counts more
// than VIEWER_MAX_STEP seconds, so a stall (a window being dragged, a slow frame) does not make
// the model jump. A drag with the left button turns it by VIEWER_DRAG_TURN radians per pixel:
// across, the yaw (dragging right brings its front to the right), down, the pitch (dragging down
// brings its top toward the viewer), the pitch held within VIEWER_MAX_PITCH of level. Each wheel
// step away from the user multiplies the zoom by VIEWER_WHEEL_ZOOM, each step toward the user by
// its reciprocal. The zoom stays from VIEWER_MIN_ZOOM to VIEWER_MAX_ZOOM.

namespace orrelin {

constexpr float VIEWER_TURN_RATE = 1.0f;  // radians per second
constexpr float VIEWER_ZOOM_RATE = 0.5f;  // zoom per second
constexpr float VIEWER_MAX_STEP = 0.1f;   // seconds
constexpr float VIEWER_DRAG_TURN = 0.01f; // radians per pixel
constexpr float VIEWER_MAX_PITCH = 1.5f;  // radians
constexpr float VIEWER_WHEEL_ZOOM = 1.25f;
constexpr float VIEWER_MIN_ZOOM = 0.05f;
constexpr float VIEWER_MAX_ZOOM = 20.0f;

// What the user did since the last frame: the arrows held (1 or 0), the drag in pixels, the wheel
// steps.
struct ViewerInput {
    int left, right, up, down;
    int drag_x, drag_y;
    int wheel;
};

// Moves view by input over seconds (negative counts as 0, more than VIEWER_MAX_STEP as that).
// In this order: the keys' turn and zoom, the drag, the wheel, then the clamps.
void viewer_update(ModelView *view, const ViewerInput *input, float seconds);

} // namespace orrelin
