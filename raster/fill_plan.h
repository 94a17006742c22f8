#pragma once

#include "raster/device.h"
#include "raster/trapezoid.h"

namespace orrelin {

// Fills count trapezoids, in order, on the device's threads where the work is worth it: every
// row sees the trapezoids in the order given, whichever thread draws it, so every thread count
// draws the same bits. The sides' cur fields end as the per-row walk leaves them.
void fill_plan_trapezoids(Device *device, Trapezoid *traps, int count);

} // namespace orrelin
