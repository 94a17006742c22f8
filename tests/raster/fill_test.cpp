#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raster/fill.h"
#include "raster/triangle.h"
#include "support/seeded_random.h"
#include "tests/support/guarded_frame.h"

using namespace orrelin;

namespace {

using support::Rng;
using test_support::GuardedFrame;

Scanline span(int x, int y, int width, Vertex start, Vertex step = {}) {
    Scanline s;
    s.start = start;
    s.step = step;
    s.x = x;
    s.y = y;
    s.width = width;
    return s;
}

Vertex colored(float rhw, float r, float g, float b) {
    return {{0, 0, 0, 1}, {0, 0}, {r, g, b}, rhw};
}

// Columns written in row y, as first and last column, or {-1, -1} for none; the row must be
// contiguous.
std::pair<int, int> columns(const GuardedFrame &c, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < c.width(); x++)
        if (c.at(x, y) != GuardedFrame::blank) {
            if (first < 0)
                first = x;
            else
                EXPECT_EQ(last, x - 1) << "gap in row " << y;
            last = x;
        }
    return {first, last};
}

TEST(DeviceFillScanline, ColourAndDepthRule) {
    GuardedFrame c(8, 4);
    c.device.mode = MODE_COLOR;
    Scanline s = span(3, 2, 1, colored(0.375f, 0.2f, 0.125f, 0.05f));
    device_fill_scanline(&c.device, &s);
    EXPECT_EQ(c.at(3, 2), 0x00885522u);
    EXPECT_EQ(c.device.depth_rows[2][3], 0.375f);

    s = span(3, 2, 1, colored(0.375f, 0.375f, 0, 0)); // equal depth passes
    device_fill_scanline(&c.device, &s);
    EXPECT_EQ(c.at(3, 2), 0x00FF0000u);

    s = span(3, 2, 1, colored(0.37f, 0, 0.37f, 0)); // farther: rejected
    device_fill_scanline(&c.device, &s);
    EXPECT_EQ(c.at(3, 2), 0x00FF0000u);
    EXPECT_EQ(c.device.depth_rows[2][3], 0.375f);
    EXPECT_EQ(c.written().size(), 1u);
}

TEST(DeviceFillScanline, ComponentsAreClamped) {
    GuardedFrame c(4, 1);
    c.device.mode = MODE_COLOR;
    Scanline s = span(0, 0, 1, colored(0.5f, 0.75f, -0.1f, 0.25f)); // 1.5, -0.2, 0.5 after division
    device_fill_scanline(&c.device, &s);
    EXPECT_EQ(c.at(0, 0), 0x00FF007Fu);
}

TEST(DeviceFillScanline, ModeDecidesWhatIsStored) {
    uint32_t texel = 0x00123456;
    struct Case {
        int mode;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, GuardedFrame::blank}, {MODE_WIREFRAME, GuardedFrame::blank}, {MODE_COLOR, 0x00FF0000},
        {MODE_TEXTURE, texel},    {MODE_TEXTURE | MODE_COLOR, texel}, // the texel wins
    };
    for (const Case &k : cases) {
        GuardedFrame c(2, 1);
        device_set_texture(&c.device, &texel, 4, 1, 1);
        c.device.mode = k.mode;
        Scanline s = span(1, 0, 1, colored(0.5f, 0.5f, 0, 0));
        device_fill_scanline(&c.device, &s);
        EXPECT_EQ(c.at(1, 0), k.pixel) << "mode " << k.mode;
        EXPECT_EQ(c.device.depth_rows[0][1], 0.5f) << "mode " << k.mode; // stored in every mode
    }
}

TEST(DeviceFillScanline, EmptySpanAppliesNoIncrement) {
    GuardedFrame c(4, 2);
    c.device.mode = MODE_COLOR;
    const Vertex start = colored(1, 0.5f, 0.5f, 0.5f), step = colored(0.1f, 0.1f, 0.1f, 0.1f);
    const int widths[] = {0, -3};
    for (int w : widths) {
        Scanline s = span(1, 1, w, start, step);
        device_fill_scanline(&c.device, &s);
        EXPECT_EQ(std::memcmp(&s.start, &start, sizeof start), 0);
    }
    EXPECT_TRUE(c.written().empty());
}

TEST(DeviceFillScanline, HiddenColumnsStillStep) {
    GuardedFrame c(8, 1);
    c.device.mode = MODE_COLOR;
    // Red rises by 0.25 per column from column -2: 0.5 at column 0, 0.75 at 1, 1.0 at 2.
    Scanline s = span(-2, 0, 5, colored(1, 0, 0, 0), colored(0, 0.25f, 0, 0));
    device_fill_scanline(&c.device, &s);
    EXPECT_EQ(c.at(0, 0), 127u << 16);
    EXPECT_EQ(c.at(1, 0), 191u << 16);
    EXPECT_EQ(c.at(2, 0), 255u << 16);
    EXPECT_EQ(c.written().size(), 3u);
    EXPECT_EQ(s.start.color.r, 1.25f);

    // A span wholly left of the device writes nothing but steps every column.
    Scanline left = span(-6, 0, 4, colored(1, 0, 0, 0), colored(0, 0.25f, 0, 0));
    device_fill_scanline(&c.device, &left);
    EXPECT_EQ(left.start.color.r, 1.0f);
    EXPECT_EQ(c.written().size(), 3u);
}

TEST(DeviceFillScanline, StopsAtTheRightEdge) {
    GuardedFrame c(16, 1);
    c.device.mode = MODE_COLOR;
    Scanline s = span(14, 0, 5, colored(1, 0, 0, 0), colored(0, 0.25f, 0, 0));
    device_fill_scanline(&c.device, &s);
    EXPECT_EQ(c.written(), (std::vector<std::pair<int, int>>{{14, 0}, {15, 0}}));
    EXPECT_EQ(s.start.color.r, 0.75f); // two pixels and the first column past the edge
    EXPECT_TRUE(c.guards_intact());
}

TEST(DeviceFillTrapezoid, SpansCrossingTheEdges) {
    GuardedFrame c(16, 16);
    c.device.mode = MODE_COLOR;
    Vertex a = colored(1, 0.5f, 0.5f, 0.5f), b = a, d = a;
    a.pos = {-3.2f, 1.2f, 0, 1};
    b.pos = {20.6f, 2.1f, 0, 1};
    d.pos = {4.4f, 5.8f, 0, 1};
    Trapezoid t[2];
    ASSERT_EQ(triangle_to_trapezoids(t, &a, &b, &d), 2);
    EXPECT_EQ(t[0].bottom, 2.1f);
    device_fill_trapezoid(&c.device, &t[0]);
    device_fill_trapezoid(&c.device, &t[1]);
    const std::pair<int, int> none = {-1, -1};
    const std::pair<int, int> rows[16] = {none, {0, 4}, {0, 15}, {1, 13}, {2, 9}, {4, 5},
                                          none, none,   none,    none,    none,   none,
                                          none, none,   none,    none};
    for (int y = 0; y < 16; y++) EXPECT_EQ(columns(c, y), rows[y]) << "row " << y;
    EXPECT_EQ(c.at(4, 5), 0x007F7F7Fu);
    EXPECT_TRUE(c.guards_intact());
}

TEST(DeviceFillTrapezoid, RowsByPixelCentres) {
    // Rows 2..4 have centres strictly below 1.5 and on or above 4.5.
    GuardedFrame c(4, 8);
    c.device.mode = MODE_COLOR;
    Trapezoid t = {};
    t.top = 1.5f;
    t.bottom = 4.5f;
    t.left.from = colored(1, 1, 1, 1);
    t.left.from.pos = {0, 0, 0, 1};
    t.left.to = t.left.from;
    t.left.to.pos = {0, 8, 0, 1};
    t.right.from = t.left.from;
    t.right.from.pos = {4, 0, 0, 1};
    t.right.to = t.right.from;
    t.right.to.pos = {4, 8, 0, 1};
    device_fill_trapezoid(&c.device, &t);
    for (int y = 0; y < 8; y++)
        EXPECT_EQ(columns(c, y), (y >= 2 && y <= 4 ? std::pair(0, 3) : std::pair(-1, -1))) << y;
}

// Sides running straight down at x1 and x2 from y = -1e30 to 1e30, with equal attributes.
Trapezoid tall(float top, float bottom, float x1, float x2) {
    Trapezoid t = {};
    t.top = top;
    t.bottom = bottom;
    const Vertex v = colored(1, 1, 1, 1);
    t.left.from = t.left.to = t.right.from = t.right.to = v;
    t.left.from.pos = {x1, -1e30f, 0, 1};
    t.left.to.pos = {x1, 1e30f, 0, 1};
    t.right.from.pos = {x2, -1e30f, 0, 1};
    t.right.to.pos = {x2, 1e30f, 0, 1};
    return t;
}

TEST(DeviceFillTrapezoid, ExtremeValuesStayOnTheDevice) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rows and columns beyond the device are cut off by the loops.
    const struct {
        Trapezoid trap;
        size_t pixels;
    } bounded[] = {
        {tall(-inf, inf, 0.0f, 8.0f), 64},   {tall(-1e30f, 1e30f, -0.5f, 9.0f), 64},
        {tall(-inf, inf, 2.0f, 1e30f), 48},  {tall(1e30f, inf, 0.0f, 8.0f), 0},
        {tall(-inf, -1e30f, 0.0f, 8.0f), 0}, {tall(-inf, inf, 1e30f, -1e30f), 0},
    };
    for (const auto &k : bounded) {
        GuardedFrame c(8, 8);
        c.device.mode = MODE_COLOR;
        Trapezoid t = k.trap;
        device_fill_trapezoid(&c.device, &t);
        EXPECT_EQ(c.written().size(), k.pixels)
            << k.trap.top << ".." << k.trap.bottom << ", " << k.trap.left.from.pos.x << ".."
            << k.trap.right.from.pos.x;
        EXPECT_TRUE(c.guards_intact());
    }
    // What these cover is open; they must return without touching anything off the device.
    const Trapezoid wild[] = {
        tall(-inf, inf, -1e30f, 1e30f), tall(-1e30f, 1e30f, -inf, inf),
        tall(-3e9f, 3e9f, -3e9f, 3e9f), tall(nan, inf, -1e30f, 1e30f),
        tall(-inf, nan, -1e30f, 1e30f), tall(-inf, inf, nan, 1e30f),
        tall(-inf, inf, -1e30f, nan),   tall(-inf, inf, 9.0f, inf),
        tall(-inf, inf, -inf, -1.0f),   tall(nan, nan, nan, nan),
    };
    for (const Trapezoid &w : wild) {
        GuardedFrame c(8, 8);
        c.device.mode = MODE_COLOR | MODE_TEXTURE;
        Trapezoid t = w;
        device_fill_trapezoid(&c.device, &t);
        EXPECT_TRUE(c.guards_intact());
    }
}

// Overlapping triangles, partly off the device, with varying depth, colour and texture
// coordinates, filled with the given value in the device's fill field; every fourth one is drawn
// again at the same depth with other attributes, which must replace it. Rows are long enough to
// span several runs of 64 pixels. Frames, depth and the trapezoids' sides must match the
// reference path, the plain row walk, bit for bit, with textures laid out densely, bottom-up (a
// negative pitch) and with a row table that is not evenly spaced, which the fill must read row by
// row.
void expect_fills_as_reference(int fill) {
    constexpr int w = 160, h = 24;
    std::vector<uint32_t> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    enum Layout { DENSE, BOTTOM_UP, UNEVEN };
    struct Texture {
        int w, h;
        Layout layout;
    };
    const Texture textures[] = {
        {256, 256, DENSE}, {5, 3, DENSE}, {1, 1, DENSE}, {64, 200, BOTTOM_UP}, {256, 256, UNEVEN}};
    const int modes[] = {0, MODE_COLOR, MODE_TEXTURE, MODE_TEXTURE | MODE_COLOR,
                         MODE_WIREFRAME | MODE_COLOR};
    for (const Texture &tex : textures)
        for (int mode : modes) {
            if (tex.layout != DENSE && !(mode & MODE_TEXTURE)) continue;
            SCOPED_TRACE(::testing::Message() << "texture " << tex.w << "x" << tex.h << " layout "
                                              << tex.layout << ", mode " << mode);
            GuardedFrame fast(w, h), plain(w, h, {.fill = FILL_REFERENCE});
            fast.device.fill = fill; // set directly: it need not be a path
            for (GuardedFrame *c : {&fast, &plain}) {
                c->device.mode = mode;
                if (tex.layout == BOTTOM_UP)
                    device_set_texture(&c->device, texels.data() + (tex.h - 1) * tex.w, -4 * tex.w,
                                       tex.w, tex.h);
                else
                    device_set_texture(&c->device, texels.data(), 4 * tex.w, tex.w, tex.h);
                if (tex.layout == UNEVEN) {
                    // Rows out of order can only be read through the row table.
                    std::swap(c->device.texel_rows[1], c->device.texel_rows[2]);
                    c->device.tex_base = nullptr;
                }
            }
            Rng r(12345);
            for (int n = 0; n < 200; n++) {
                Vertex v[3];
                for (Vertex &p : v) {
                    p.pos = {r.uniform(-40, 200), r.uniform(-10, 34), r.uniform(0, 1),
                             r.uniform(1, 10)};
                    p.uv = {r.uniform(-0.2f, 1.2f), r.uniform(-0.2f, 1.2f)};
                    p.color = {r.uniform(-0.1f, 1.2f), r.uniform(0, 1), r.uniform(0, 1)};
                    vertex_prepare(&p);
                }
                for (int again = 0; again < (n % 4 == 0 ? 2 : 1); again++) {
                    if (again)
                        for (Vertex &p : v) {
                            p.uv = {p.uv.v, p.uv.u};
                            p.color = {p.color.b, p.color.r, p.color.g};
                        }
                    Trapezoid t[2];
                    const int count = triangle_to_trapezoids(t, &v[0], &v[1], &v[2]);
                    for (int i = 0; i < count; i++) {
                        Trapezoid copy = t[i];
                        device_fill_trapezoid(&fast.device, &t[i]);
                        device_fill_trapezoid(&plain.device, &copy);
                        ASSERT_EQ(std::memcmp(&t[i], &copy, sizeof copy), 0) << "sides";
                    }
                }
            }
            ASSERT_TRUE(fast.guards_intact());
            ASSERT_TRUE(std::equal(fast.memory().begin(), fast.memory().end(),
                                   plain.memory().begin(), plain.memory().end()));
            ASSERT_EQ(fast.depth_bits(), plain.depth_bits());
        }
}

TEST(DeviceFillTrapezoid, EveryPathEqualsTheReferenceWalk) {
    for (int path : {FILL_PORTABLE, FILL_AVX2}) {
        if (!fill_path_available(path)) continue;
        SCOPED_TRACE(fill_path_name(path));
        expect_fills_as_reference(path);
    }
}

// A fill field holding no path fills as the reference path does, and stays in its memory.
TEST(DeviceFillTrapezoid, AnyOtherFillValueFillsAsTheReference) {
    for (int value : {99, -5, 3, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(::testing::Message() << "fill " << value);
        expect_fills_as_reference(value);
    }
}

} // namespace
