#pragma once

// 5. The fill's plan: which way a device fills (the reference walk or the batched fill with its
// kernels), and whether a fill is drawn on the caller's thread or shared among the device's.

#include "raster/device.h"
#include "raster/kernels/span_kernels.h"
#include "raster/trapezoid.h"

namespace orrelin {

// How a device fills now: its kernels (null for the reference walk) and the bound texture as
// they read it. Found once per draw call; valid while the device's fill, mode, texture and sampler
// stay.
// Textures under any sampler but the default go through the sampled kernels (sampled, set only
// for a textured mode and a path with kernels, with sampler; its rates down are each
// trapezoid's own).
// While the alpha test or blending is on, alpha_on is set and alpha says how fragments meet the
// frame (the sampler then does not modulate: the alpha kernel does). texels, sampler and alpha
// are set only where they are read.
struct FillWay {
    const SpanKernels *kernels;
    TexelSource texels;
    bool sampled;
    SpanSampler sampler;
    bool alpha_on;
    SpanAlpha alpha;
};
FillWay fill_way(const Device *device);

// Where and how triangles are drawn: on the rows among rows[0] .. rows[1] - 1 only; with split
// (and rows the whole device) a large fill is shared among the device's threads, without it the
// caller's thread draws everything; way is fill_way of the device.
// queue, where a draw call keeps one (draw_scope_queue), holds the short spans' texels under a
// sampler from one triangle to the next; null, each fill empties its own.
struct DrawScope {
    int rows[2];
    bool split;
    FillWay way;
    SampledPixels *queue = nullptr;
};

// The whole device, large fills shared. Lines alone fill nothing, and find no way.
inline DrawScope draw_scope_whole(const Device *device) {
    if (!(device->mode & (MODE_TEXTURE | MODE_COLOR))) return {{0, device->height}, true, {}};
    return {{0, device->height}, true, fill_way(device)};
}

// Gives the scope queue for the short spans' texels of every triangle drawn through it, where
// they can wait (a sampled texture without lines: nothing but the fills writes the frame), so
// that the spans of small triangles share the kernels' vector work. draw_scope_end must follow
// the scope's last triangle, before anything else draws, on the same thread.
void draw_scope_queue(DrawScope *scope, const Device *device, SampledPixels *queue);
void draw_scope_end(const DrawScope *scope);

// Fills count trapezoids, in order, within the scope: every row sees the trapezoids in the order
// given, whichever thread draws it, so every thread count draws the same bits. Where the scope
// splits and the work is worth it (device_threads_for), the rows are shared among the device's
// threads; otherwise the caller's thread fills them. The sides' vertices are only read.
void fill_trapezoids(Device *device, const TrapezoidSides *sides, int count,
                     const DrawScope *scope);

} // namespace orrelin
