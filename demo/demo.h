#pragma once

// The interactive demo: opens the 960 x 720 window, then clears, places the camera, applies the
// keys and draws the cube every frame until the window is asked to close or Escape is down.
// Returns 0 when the loop ends and -1 when the window cannot be opened.
int demo_run();
