#pragma once

// Lines on a band of rows: the pixels of device_line among some rows only.

#include <cstdint>

#include "raster/device.h"

namespace orrelin {

// The pixels of device_line(device, x1, y1, x2, y2, color) that lie on the rows among rows[0] ..
// rows[1] - 1, and no others: the same line, drawn a band of rows at a time.
void line_draw_rows(Device *device, int x1, int y1, int x2, int y2, uint32_t color,
                    const int rows[2]);

} // namespace orrelin
