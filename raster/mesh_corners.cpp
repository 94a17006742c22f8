#include "raster/mesh_corners.h"

#include <atomic>
#include <cmath>

#include "raster/clip_draw.h"
#include "raster/cull.h"
#include "raster/device_threads.h"
#include "raster/triangle_draw.h"

namespace orrelin {

namespace {

bool finite(const Vec4 *c) {
    return std::isfinite(c->x) && std::isfinite(c->y) && std::isfinite(c->z) && std::isfinite(c->w);
}

// transform_apply is a function of the position and the combined matrix alone, and the screen
// corner one of the vertex and its clip position, so a corner shared by many triangles gets the
// very values each of them would have computed.
void make_corner(const Transform *ts, const Vertex *v, MeshCorner *out, bool prepare) {
    transform_apply(ts, &out->clip, &v->pos);
    out->flags = transform_clip_code(&out->clip);
    if (!finite(&out->clip)) out->flags |= CORNER_NOT_FINITE;
    if (out->flags != 0) return;
    Vec4 screen;
    transform_to_screen(ts, &screen, &out->clip);
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        out->flags = CORNER_NO_SCREEN;
        return;
    }
    triangle_screen_corner(&out->screen, v, &screen, &out->clip, prepare);
}

// Vertices a thread takes at a time.
constexpr int corner_block = 1024;

struct CornerJob {
    const Transform *transform;
    const Vertex *vertices;
    MeshCorner *corners;
    int count;
    bool prepare;
    std::atomic<int> next;
};

void make_corners(void *context) {
    CornerJob *job = static_cast<CornerJob *>(context);
    for (;;) {
        const int first = job->next.fetch_add(corner_block, std::memory_order_relaxed);
        if (first >= job->count) return;
        const int end = job->count - first > corner_block ? first + corner_block : job->count;
        for (int i = first; i < end; i++)
            make_corner(job->transform, &job->vertices[i], &job->corners[i], job->prepare);
    }
}

} // namespace

void mesh_corners_make(Device *device, const Vertex *vertices, int count, MeshCorner *corners,
                       bool prepare, int threads) {
    CornerJob job{&device->transform, vertices, corners, count, prepare, {0}};
    if (threads > 1 && count > corner_block)
        device_threads_run(device->threads, threads, make_corners, &job);
    else
        make_corners(&job);
}

bool mesh_corners_drawn(const Device *device, const MeshCorner *a, const MeshCorner *b,
                        const MeshCorner *c) {
    const int any = a->flags | b->flags | c->flags;
    if (any == 0)
        return device->culling == CULL_NONE ||
               !cull_drops(device->culling, &a->clip, &b->clip, &c->clip);
    // Not wholly inside: only a cut can draw it, and only what lies within every plane.
    if (device->clipping != CLIP_CUT) return false;
    if (any & CORNER_NOT_FINITE) return false;
    return (a->flags & b->flags & c->flags & CORNER_CODE) == 0;
}

void mesh_corners_draw(Device *device, const Vertex *vertices, const MeshCorner *corners,
                       const int t[3], const DrawScope *scope) {
    const MeshCorner *a = &corners[t[0]], *b = &corners[t[1]], *c = &corners[t[2]];
    const int any = a->flags | b->flags | c->flags;
    if (any & (CORNER_CODE | CORNER_NOT_FINITE)) {
        if (device->clipping == CLIP_CUT)
            clip_draw_triangle(device, &vertices[t[0]], &vertices[t[1]], &vertices[t[2]], &a->clip,
                               &b->clip, &c->clip, scope);
        return;
    }
    // Wholly inside: drawn as device_draw_triangle draws it, whatever the clipping.
    if (device->culling != CULL_NONE && cull_drops(device->culling, &a->clip, &b->clip, &c->clip))
        return;
    if (any & CORNER_NO_SCREEN) return;
    triangle_draw_screen(device, &a->screen, &b->screen, &c->screen, scope);
}

} // namespace orrelin
