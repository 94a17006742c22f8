#pragma once

// The fills a program may call itself: a trapezoid, and one row's span.

#include "device.h"
#include "trapezoid.h"

namespace orrelin {

// Fills the rows whose centres lie strictly below top and on or above bottom, clipped to the
// device. The sides' cur fields are overwritten.
void device_fill_trapezoid(Device *device, Trapezoid *trap);

// Fills one span of row scanline->y, which must lie on the device. A pixel passes the depth test
// when its rhw is at least the stored one; the attributes step across hidden columns too, and
// scanline->start is left advanced.
void device_fill_scanline(Device *device, Scanline *scanline);

} // namespace orrelin
