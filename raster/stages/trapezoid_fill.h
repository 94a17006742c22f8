#pragma once

// 6. Spans: the batched fill of a trapezoid's rows, one per fill kind.

#include "raster/device.h"
#include "raster/kernels/span_kernels.h"
#include "raster/trapezoid.h"

namespace orrelin {

// device_fill_trapezoid's batched paths, one per fill kind. Each gives, bit for bit, the frame
// and depth values of the plain row walk (trapezoid_edges_at, trapezoid_scanline and
// device_fill_scanline for every row); the caller sets the sides' cur fields afterwards, as the
// walk leaves them.

// Each fills the trapezoid's rows among rows[0] .. rows[1] - 1 and does not write the sides' cur
// fields. A row's pixels depend on nothing but the row, so the rows of a trapezoid may be filled
// in any grouping, by any thread.

// Each takes alpha, the way fragments meet the frame while the alpha test or blending is on, or
// null (opaque: every fragment replaces the pixel and its depth).

// Texels for every pixel that passes the depth test, through kernels; texels describes the bound
// texture.
void trapezoid_fill_texture(Device *device, const TrapezoidSides *trap, const int rows[2],
                            const SpanKernels *kernels, const TexelSource *texels,
                            const SpanAlpha *alpha);

// Texels under any other sampler for every pixel that passes the depth test, modulated where the
// sampler says so, through kernels; the trapezoid's rates down complete the sampler. The texels
// of short spans may wait in queue (count 0 at the first call) for the next trapezoid's:
// trapezoid_fill_sampled_end writes them, and must come after the last trapezoid of the fill,
// before anything else draws. With alpha, the sampler must not modulate (the alpha kernel does)
// and texels wait only while blending.
void trapezoid_fill_sampled(Device *device, const TrapezoidSides *trap, const int rows[2],
                            const SpanKernels *kernels, const SpanSampler *sampler,
                            SampledPixels *queue, const SpanAlpha *alpha);
void trapezoid_fill_sampled_end(const SpanKernels *kernels, const SpanSampler *sampler,
                                SampledPixels *queue, const SpanAlpha *alpha);

// The vertex colour for every pixel that passes the depth test, through kernels.
void trapezoid_fill_color(Device *device, const TrapezoidSides *trap, const int rows[2],
                          const SpanKernels *kernels, const SpanAlpha *alpha);

// Depth only, opaque (alpha 255 passes every test; blending writes no depth, so draws nothing).
void trapezoid_fill_depth(Device *device, const TrapezoidSides *trap, const int rows[2]);

} // namespace orrelin
