#pragma once

#include "../pipeline/vertex.h"
#include "device.h"

// Carries three model-space vertices through the device's transform and draws them under the
// device's mode: the fill first (depth-tested, textured or vertex colour), then the edges in
// foreground. A triangle with any corner outside the view volume, or not finite, is dropped
// whole. The vertices are not modified.
void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3);
