#pragma once

// device_draw_triangle: one triangle through the whole flow (raster/README.md).

#include "../pipeline/vertex.h"
#include "device.h"

namespace orrelin {

// Carries three model-space vertices through the device's transform and draws them under the
// device's mode: the fill first (depth-tested, textured or vertex colour), then the edges in
// foreground. A triangle with a corner that is not finite is dropped whole; one with a corner
// outside the view volume is dropped whole under CLIP_REJECT and cut under CLIP_CUT (the
// device's clipping); the device's culling may drop it by its facing. The vertices are not
// modified.
void device_draw_triangle(Device *device, const Vertex *v1, const Vertex *v2, const Vertex *v3);

} // namespace orrelin
