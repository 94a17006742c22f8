// Antialiasing and transparency: the averages of sample blocks, rounded as stated, the colour of
// a partly covered pixel kept straight under its alpha.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/frame_resolve.h"
#include "model/model_view.h"
#include "raster/device.h"

using namespace orrelin;

namespace {

// One output pixel from its n x n samples; depth 0 where a sample is left empty.
struct Block {
    const char *what;
    int n;
    std::vector<uint32_t> samples; // n * n words, row by row
    std::vector<float> depth;      // n * n, or empty: every sample drawn (depth 1)
    bool transparent;
    uint32_t expected;
    uint32_t clear = MODEL_CLEAR_NONE;
};

uint32_t resolve_block(const Block &b) {
    Device samples, out;
    device_init(&samples, b.n, b.n, nullptr);
    device_init(&out, 1, 1, nullptr);
    samples.background = b.clear; // the word the frame was cleared to
    for (int y = 0; y < b.n; y++)
        for (int x = 0; x < b.n; x++) {
            const size_t i = static_cast<size_t>(y * b.n + x);
            samples.frame_rows[y][x] = b.samples[i];
            samples.depth_rows[y][x] = b.depth.empty() ? 1.0f : b.depth[i];
        }
    frame_resolve(&samples, b.n, b.transparent, &out);
    const uint32_t word = out.frame_rows[0][0];
    device_release(&samples);
    device_release(&out);
    return word;
}

constexpr uint32_t E = MODEL_CLEAR_NONE;

} // namespace

TEST(FrameResolve, AveragesEachBlockRoundedHalfUp) {
    const Block blocks[] = {
        {"one sample is itself", 1, {0x123456}, {}, false, 0x123456},
        {"a half rounds up", 2, {0x000000, 0x000000, 0x000001, 0x000001}, {}, false, 0x000001},
        {"below a half rounds down", 2, {0x010000, 0, 0, 0}, {}, false, 0x000000},
        {"channels apart", 2, {0xff0000, 0x00ff00, 0x0000ff, 0xffffff}, {}, false, 0x808080},
        {"sixteen whites stay white", 4, std::vector<uint32_t>(16, 0xffffff), {}, false, 0xffffff},
        {"nine: (4 * 255 + 4) / 9",
         3,
         {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0},
         {},
         false,
         0x000071},
        // Transparency: colour over the drawn samples only, alpha by coverage.
        {"all drawn is opaque", 2, {0x102030, 0x102030, 0x102030, 0x102030}, {}, true, 0xff102030},
        {"none drawn is 0", 2, {E, E, E, E}, {0, 0, 0, 0}, true, 0},
        {"a quarter keeps its colour", 2, {0x804020, E, E, E}, {0.5f, 0, 0, 0}, true, 0x40804020},
        {"three of nine",
         3,
         {0x300000, 0x600000, 0x900000, E, E, E, E, E, E},
         {1, 1, 1, 0, 0, 0, 0, 0, 0},
         true,
         0x55600000},
        // A line writes no depth but a word of its own: drawn.
        {"a line's pixel counts", 1, {0xffffff}, {0}, true, 0xffffffff},
        // A fill may write the clear word's colour; its depth says it was drawn.
        {"a fill in the clear word", 1, {E}, {0.25f}, true, 0xff000000},
        // Over the model view's clear, blending leaves its cover and colours times the cover.
        {"nothing over the cover clear", 1, {0}, {0}, true, 0, MODEL_CLEAR_COVER},
        {"a blend over nothing keeps its cover, straight colour",
         1,
         {0x80402010},
         {0},
         true,
         0x80804020,
         MODEL_CLEAR_COVER},
        {"a black line over the cover clear",
         1,
         {0xff000000},
         {0},
         true,
         0xff000000,
         MODEL_CLEAR_COVER},
        {"an opaque sample and a half-covered one",
         2,
         {0xff0000, 0x80800000, 0, 0},
         {1, 0, 0, 0},
         true,
         0x60ff0000,
         MODEL_CLEAR_COVER},
        {"a colour over a blend is by covers, rounded",
         2,
         {0x00ff00, 0x40400000, 0, 0},
         {0.5f, 0, 0, 0},
         true,
         0x5033cc00,
         MODEL_CLEAR_COVER},
    };
    for (const Block &b : blocks) EXPECT_EQ(resolve_block(b), b.expected) << b.what;
}

// Every output pixel reads its own block: a frame of distinct blocks comes back distinct, in place.
TEST(FrameResolve, ReadsEachPixelsOwnBlock) {
    const int n = 3, w = 5, h = 4;
    Device samples, out;
    device_init(&samples, w * n, h * n, nullptr);
    device_init(&out, w, h, nullptr);
    for (int y = 0; y < h * n; y++)
        for (int x = 0; x < w * n; x++) {
            samples.frame_rows[y][x] = static_cast<uint32_t>((y / n) << 8 | (x / n));
            samples.depth_rows[y][x] = 1.0f;
        }
    for (bool transparent : {false, true}) {
        frame_resolve(&samples, n, transparent, &out);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                EXPECT_EQ(out.frame_rows[y][x],
                          (transparent ? 0xff000000u : 0u) | static_cast<uint32_t>(y << 8 | x))
                    << x << "," << y;
    }
    device_release(&samples);
    device_release(&out);
}
