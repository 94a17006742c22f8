#pragma once

#include "model/model.h"
#include "model/model_view.h"

// The interactive demo: opens the 960 x 720 window, then clears, places the camera, applies the
// keys and draws the cube every frame until the window is asked to close or Escape is down.
// Returns 0 when the loop ends, its device released (drawing threads ended, memory freed) and the
// window still open, and -1 when the window cannot be opened.
int demo_run();

// How the demo shows a model: the view it starts from (the default view, or as the command line
// turns it; its lens and background) and the samples each pixel takes on each side, from 1 to
// FRAME_MAX_SAMPLES. With more than one the frame is drawn N times larger on each side into a
// device made once before the loop and averaged into the window every frame (frame_resolve), so
// each frame costs about N x N times the pixels of one.
struct DemoModelOptions {
    orrelin::ModelView view;
    int antialias = 1;
};

// The same window and keys for a model instead of the cube: every frame applies the keys (Left
// and Right turn it by 0.01 radians of yaw, Up and Down change the zoom by 0.01, Space steps
// through wireframe, textured and colour), then draws it with model_render_frame, cutting at the
// near and far planes. It starts in the model's default mode, so its first frame is the frame of
// orrelin-frame --model FILE --size 960x720 with the same view options. options null: the
// defaults. A background of MODEL_BACKGROUND_NONE shows black where nothing is drawn (a window
// has no transparency). Returns as demo_run does.
int demo_run_model(const orrelin::Model *model, const DemoModelOptions *options = nullptr);
