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
    // Seconds on a clock that only goes forward, read once a frame; null: the steady clock. A test
    // gives one of its own to step the viewer's rates exactly.
    double (*clock)(void *user) = nullptr;
    void *clock_user = nullptr;
};

// The model viewer: the same keys as the cube's for a model, and the mouse, in a window its user
// may resize. Every frame moves the view by the keys held, the drag and the wheel over the time
// since the last frame (viewer_update, demo/viewer.h: rates per second, not per frame), Space
// steps through wireframe, textured and colour, and the frame is drawn with model_render_frame,
// cutting at the near and far planes, at the window's size now. It opens at 960 x 720 in the
// model's default mode, so its first frame is the frame of orrelin-frame --model FILE --size
// 960x720 with the same view options, and a frame at any other size W x H is orrelin-frame's
// --size WxH frame of the same view. options null: the defaults. A background of
// MODEL_BACKGROUND_NONE shows black where nothing is drawn (a window has no transparency). A
// resize makes the frame's devices again (memory and threads, once per resize); no frame
// allocates. Returns as demo_run does.
int demo_run_model(const orrelin::Model *model, const DemoModelOptions *options = nullptr);
