#pragma once

#include "model/model.h"

// The interactive demo: opens the 960 x 720 window, then clears, places the camera, applies the
// keys and draws the cube every frame until the window is asked to close or Escape is down.
// Returns 0 when the loop ends, its device released (drawing threads ended, memory freed) and the
// window still open, and -1 when the window cannot be opened.
int demo_run();

// The same window and keys for a model instead of the cube: every frame applies the keys (Left
// and Right turn it by 0.01 radians of yaw, Up and Down change the zoom by 0.01, Space steps
// through wireframe, textured and colour), then draws it with model_render_frame, cutting at the
// near and far planes. It starts in the model's default mode, so its first frame is the frame of
// orrelin-frame --model FILE --size 960x720. Returns as demo_run does.
int demo_run_model(const orrelin::Model *model);
