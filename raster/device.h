#pragma once

// The device: its buffers, its settings and its plain drawing calls. Where the flow starts:
// raster/README.md.

#include <cstddef>
#include <cstdint>

#include "../math/vec4.h"
#include "../pipeline/transform.h"
#include "fill_path.h"

namespace orrelin {

struct DeviceThreads;
struct Corner;
struct MeshBin;

// The most threads that draw for one device, the caller's included.
constexpr int DEVICE_MAX_THREADS = 64;

// The most texels a bound texture has on either side.
constexpr int DEVICE_MAX_TEXTURE_SIDE = 8192;

// The most levels of a texture's mipmap chain: 8,192 texels halved down to 1.
constexpr int DEVICE_MAX_TEXTURE_LEVELS = 14;

// Draw-mode flags; they may be combined.
enum : int {
    MODE_WIREFRAME = 1, // triangle edges as lines in foreground
    MODE_TEXTURE = 2,   // fill with texels of the bound texture
    MODE_COLOR = 4,     // fill with the interpolated vertex colour
    MODE_MODULATE = 8,  // with MODE_TEXTURE: each texel times the interpolated vertex colour
    MODE_ALPHA = 16,    // fragments carry alpha (texel top byte, vertex colour a) to the alpha
                        // test and blending; without it every fragment is opaque
};

// What a triangle that is not wholly inside the view volume becomes.
enum : int {
    CLIP_REJECT = 0, // dropped whole, fill and lines
    CLIP_CUT = 1,    // cut at the near and far planes, drawn within a guard band on the sides
};

// Which facing of triangles is dropped, fill and lines. A triangle whose corners run
// counter-clockwise as the viewer sees the screen faces front.
enum : int {
    CULL_NONE = 0,  // both are drawn
    CULL_BACK = 1,  // clockwise triangles are dropped
    CULL_FRONT = 2, // counter-clockwise triangles are dropped
};

// How a fragment meets the frame (device_set_blend). Under MODE_ALPHA a fragment's alpha, 0..255,
// is its texel's top byte (MODE_TEXTURE), that times the vertex colour's a under MODE_MODULATE, or
// the vertex colour's a (MODE_COLOR alone); otherwise, and for a fragment of neither, 255.
// docs/alpha.md states the rules.
enum : int {
    BLEND_REPLACE = 0, // the fragment replaces the pixel and its depth (the default)
    BLEND_OVER = 1,    // source-over by the fragment's alpha; depth tested, not written
    BLEND_ADD = 2,     // the fragment times its alpha added, saturating; depth tested, not written
};

// How a texture coordinate outside [0, 1] finds a texel, on each axis apart (docs/textures.md).
enum : int {
    WRAP_CLAMP = 0,  // the edge texel (the default)
    WRAP_REPEAT = 1, // the texture again, every whole unit
    WRAP_MIRROR = 2, // the texture again, every other unit mirrored
};

// Which texels a pixel's colour comes from, when the texture is magnified (a pixel's footprint
// spans at most one texel) and when it is minified (docs/textures.md). Magnification takes the
// first two; minification any.
enum : int {
    FILTER_NEAREST = 0,  // the one nearest texel (the default)
    FILTER_BILINEAR = 1, // the four nearest texels, blended by the distances to them
    // Mipmapped: within the level of detail's nearest level, or between the two around it.
    FILTER_NEAREST_MIPMAP_NEAREST = 2,
    FILTER_BILINEAR_MIPMAP_NEAREST = 3,
    FILTER_NEAREST_MIPMAP_LINEAR = 4,
    FILTER_BILINEAR_MIPMAP_LINEAR = 5, // trilinear
};

// One level of a texture given by the caller (device_set_texture_levels): width x height texels
// of 0x00RRGGBB words, row y at bits + y * pitch bytes.
struct TextureLevel {
    const void *bits;
    int pitch;
    int width;
    int height;
};

// A level of the bound texture as the fills read it: texel (x, y) is texels[y * pitch + x].
struct TexelLevel {
    const uint32_t *texels;
    int pitch; // in texels
    int width;
    int height;
};

// Packed pixels are 0x00RRGGBB words. Every buffer is reached through a table of row pointers,
// table[y][x], row 0 at the top.
//
// One heap block holds, in this order: the framebuffer and depth row tables (height entries
// each), the texture row table (DEVICE_MAX_TEXTURE_SIDE entries), an internal framebuffer area and
// a depth area (width * height elements each), and a 64-byte default texture (2 x 2 black texels,
// rows 16 bytes apart). Caller pixel memory, when given, and bound texels are borrowed, never
// freed. A second, separate block holds the transformed corners of device_draw_mesh
// (raster/mesh.h), once a mesh has been drawn, a third its triangles' bins, once a mesh has
// been drawn on several threads, and a fourth the mipmap chain the device makes of a texture
// bound by device_set_texture, once a mipmapped filter has needed one (about a third of the
// base level; it grows only for a larger texture).
struct Device {
    Transform transform;
    int width;
    int height;
    uint32_t **frame_rows;
    float **depth_rows;
    uint32_t **texel_rows;
    int tex_width;
    int tex_height;
    float tex_max_u; // tex_width - 1
    float tex_max_v; // tex_height - 1
    // The bound texels as one array, recorded when the texture is bound: texel (x, y) is
    // tex_base[y * tex_pitch + x]. Null when the rows are not a whole number of texels apart at a
    // texel's alignment, or the furthest index passes int32; the fills then use texel_rows. Code
    // that edits texel_rows by hand sets it to null.
    const uint32_t *tex_base;
    int tex_pitch; // in texels; negative for rows that run bottom-up in memory
    int mode;
    uint32_t background;    // colour of a plain clear
    uint32_t foreground;    // colour of wireframe edges
    int fill;               // FillPath of the trapezoid fill; any other value fills as reference
    DeviceThreads *threads; // the workers of device_set_threads, or null
    Corner *mesh_corners;   // device_draw_mesh's transformed corners, one per vertex, or null
    int mesh_capacity;      // vertices mesh_corners has room for
    MeshBin *mesh_bins;     // the triangles of a mesh shared among threads, by rows, or null
    int bin_capacity;       // triangles mesh_bins has room for
    int clipping;           // CLIP_REJECT or CLIP_CUT
    int culling;            // CULL_NONE, CULL_BACK or CULL_FRONT
    int wrap_u, wrap_v;     // WRAP_CLAMP, WRAP_REPEAT or WRAP_MIRROR, across and down
    int magnify, minify;    // FILTER_ values: magnify the first two, minify any
    int blend;              // BLEND_REPLACE, BLEND_OVER or BLEND_ADD
    int alpha_cutoff;       // 0 (no alpha test) .. 255
    // The bound texture's mipmap levels below the base, tex_levels[1 .. tex_level_count - 1]
    // (tex_levels[0] describes the base by size only: the fills read it by texel_rows).
    TexelLevel tex_levels[DEVICE_MAX_TEXTURE_LEVELS];
    int tex_level_count;      // 1 .. DEVICE_MAX_TEXTURE_LEVELS
    bool tex_levels_given;    // the caller's (device_set_texture_levels), not made here
    uint32_t *tex_chain;      // the levels the device makes, or null
    size_t tex_chain_texels;  // what tex_chain has room for
};

// Allocates the block and sets every field; fill becomes fill_path_default(), clipping
// CLIP_REJECT, culling CULL_NONE, both wraps WRAP_CLAMP, both filters FILTER_NEAREST, blend
// BLEND_REPLACE and no alpha test. fb is
// caller pixel memory of height rows of exactly width pixels, or null for the internal area.
// Neither buffer is cleared. A negative size counts as 0; a block that cannot be allocated (or
// whose size cannot be represented) is fatal. The same as device_init_pitch(device, width, height,
// fb, 4 * width).
void device_init(Device *device, int width, int height, uint32_t *fb);

// device_init over caller pixel memory whose rows start pitch_bytes apart: row y begins at
// fb + y * pitch_bytes bytes, so a negative pitch walks up through memory (a bottom-up bitmap,
// fb then being its last row in memory, the top row on screen). The bytes between one row's
// width pixels and the next row are never read or written, clears included. The pitch must be a
// multiple of 4 and at least 4 * width in magnitude, and all rows must be reachable within the
// address space; anything else is fatal, checked before the device is changed. With fb null the
// pitch is not used: the internal area is packed.
void device_init_pitch(Device *device, int width, int height, uint32_t *fb, int pitch_bytes);

// Makes the device fill by path. Returns false, and leaves fill as it was, when this build on
// this processor cannot fill by path.
bool device_set_fill(Device *device, int path);

// Makes the device clip by choice (CLIP_REJECT or CLIP_CUT). Returns false, and leaves clipping
// as it was, for any other value.
bool device_set_clipping(Device *device, int choice);

// Makes the device cull by choice (CULL_NONE, CULL_BACK or CULL_FRONT). Returns false, and leaves
// culling as it was, for any other value.
bool device_set_culling(Device *device, int choice);

// Makes fragments meet the frame by blend (BLEND_REPLACE, BLEND_OVER or BLEND_ADD). Returns false,
// and leaves blend as it was, for any other value. While blending, or while the alpha test is on,
// a fragment's word carries its alpha in the top byte: the word BLEND_REPLACE then writes, and
// the one the others blend by.
bool device_set_blend(Device *device, int blend);

// The alpha test: a fragment whose alpha is below cutoff writes neither colour nor depth (it is
// tested after the depth test). cutoff 0, the default, passes every fragment. Returns false, and
// leaves the test as it was, for a cutoff outside 0 .. 255.
bool device_set_alpha_test(Device *device, int cutoff);

// The number of threads that draw for the device, the caller's own included: clears and filled
// trapezoids split their rows between them, each row drawn by one thread with the same
// arithmetic, so every thread count draws the same bits. count <= 1 (the default) draws on the
// caller's thread alone. The workers are made here and ended by a later call or device_release;
// between draw calls they sleep. count is capped at the processors the process may run on (its
// affinity mask on Linux and Windows, else what the system reports) and at DEVICE_MAX_THREADS:
// more threads than processors only take turns and slow every split call. Where the system gives
// fewer threads still, fewer draw.
// Small work (a trapezoid of a few rows, a tiny device) is drawn on the caller's thread alone.
void device_set_threads(Device *device, int count);

// The threads drawing for the device now, the caller's included: 1 without workers, at most the
// processors the process could run on when device_set_threads was called, and DEVICE_MAX_THREADS.
int device_thread_count(const Device *device);

// Ends the device's threads, frees the block and the mesh corners, and nulls the three row tables;
// a second call frees nothing.
void device_release(Device *device);

// mode 0 fills the framebuffer with background, any other value with a vertical grey ramp (230 at
// the top row down to 0 at the bottom; a single row gets 230). The depth buffer becomes 0.0.
void device_clear(Device *device, int mode);

// Writes one pixel if (x, y) lies on the device; no depth test.
void device_plot(Device *device, int x, int y, uint32_t color);

// Integer line, both end points included, 4-connected, every pixel through device_plot; a
// segment and its reverse set the same pixels. (0, 0)-(5, 2) sets
// (0,0) (1,0) (2,0) (2,1) (3,1) (4,1) (4,2) (5,2).
void device_line(Device *device, int x1, int y1, int x2, int y2, uint32_t color);

// Binds w x h texels whose rows start pitch bytes apart (row y at bits + y * pitch, so a negative
// pitch runs up through memory), without copying: the device borrows them until the next binding
// or device_release. Returns false, and keeps the binding as it was, for null bits, a side below 1
// or above DEVICE_MAX_TEXTURE_SIDE, or, with more than one row, a pitch below 4 * w in magnitude
// or rows beyond the reach of a pointer from bits.
// While the minification filter is mipmapped, the device also makes the texture's chain
// (mipmap_reduce, raster/mipmap.h) into its own memory; false, binding kept, when that memory
// cannot be had.
bool device_set_texture(Device *device, const void *bits, int pitch, int w, int h);

// Binds a texture with its mipmap levels as the caller made them: levels[0] is the base, bound as
// device_set_texture binds it, and level i is max(1, w >> i) x max(1, h >> i) texels, whose rows
// start a multiple of 4 bytes apart at a 4-byte boundary. Nothing is copied; the device makes no
// levels of its own, and a minified pixel's level of detail stops at the last one given. Returns
// false, and keeps the binding as it was, for a count outside 1 .. mipmap_level_count(w, h) or
// a level that does not fit these rules.
bool device_set_texture_levels(Device *device, const TextureLevel *levels, int count);

// Makes the device wrap texture coordinates by u across and v down (each WRAP_CLAMP, WRAP_REPEAT
// or WRAP_MIRROR). Returns false, and leaves both as they were, for any other value.
bool device_set_wrap(Device *device, int u, int v);

// Makes the device filter magnified texels by magnify (FILTER_NEAREST or FILTER_BILINEAR) and
// minified ones by minify (any FILTER_ value). A mipmapped minify makes the chain of a texture
// bound by device_set_texture, if it has none yet. Returns false, and leaves both as they were,
// for any other value, or when the chain's memory cannot be had.
bool device_set_filter(Device *device, int magnify, int minify);

// The texel colour at (u, v), u across and v down, under the device's wraps and its magnification
// filter (a lone sample has no footprint to be minified by). With the defaults, the nearest texel
// clamped to the edges. Every float, NaN and infinities included, selects texels inside the
// texture.
uint32_t device_sample(const Device *device, float u, float v);

} // namespace orrelin
