#include "demo/viewer.h"

namespace orrelin {

void viewer_update(ModelView *view, const ViewerInput *input, float seconds) {
    float step = seconds;
    if (!(step > 0)) step = 0;
    if (step > VIEWER_MAX_STEP) step = VIEWER_MAX_STEP;
    const float turn = VIEWER_TURN_RATE * step;
    const float zoom = VIEWER_ZOOM_RATE * step;
    if (input->left) view->yaw = view->yaw + turn;
    if (input->right) view->yaw = view->yaw - turn;
    if (input->up) view->zoom = view->zoom + zoom;
    if (input->down) view->zoom = view->zoom - zoom;

    view->yaw = view->yaw - static_cast<float>(input->drag_x) * VIEWER_DRAG_TURN;
    view->pitch = view->pitch + static_cast<float>(input->drag_y) * VIEWER_DRAG_TURN;
    if (view->pitch > VIEWER_MAX_PITCH) view->pitch = VIEWER_MAX_PITCH;
    if (view->pitch < -VIEWER_MAX_PITCH) view->pitch = -VIEWER_MAX_PITCH;

    // One multiply per step, so that a step in and a step out come back to nearly where they were;
    // more steps than the clamps allow stop counting once the zoom is held there.
    constexpr float wheel_out = 1.0f / VIEWER_WHEEL_ZOOM;
    for (int i = 0; i < input->wheel && view->zoom < VIEWER_MAX_ZOOM; i++)
        view->zoom = view->zoom * VIEWER_WHEEL_ZOOM;
    for (int i = 0; i > input->wheel && view->zoom > VIEWER_MIN_ZOOM; i--)
        view->zoom = view->zoom * wheel_out;
    if (view->zoom < VIEWER_MIN_ZOOM) view->zoom = VIEWER_MIN_ZOOM;
    if (view->zoom > VIEWER_MAX_ZOOM) view->zoom = VIEWER_MAX_ZOOM;
}

} // namespace orrelin
