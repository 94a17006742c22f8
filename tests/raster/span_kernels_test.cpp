// The chunk kernels against the plain arithmetic they replace: the sums walk against one add at
// a time, and every kernel set against the portable one, bit for bit, on values chosen to reach
// the awkward corners of single precision.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "raster/span_kernels.h"
#include "raster/trapezoid_fill.h"

namespace {

uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Every kernel set this build and processor can run, named.
std::vector<std::pair<const char *, const SpanKernels *>> kernel_sets() {
    std::vector<std::pair<const char *, const SpanKernels *>> sets = {
        {"portable", &span_kernels_portable}};
    if (span_kernels_avx2()) sets.push_back({"avx2", span_kernels_avx2()});
    return sets;
}

// Start values and steps that round in every way a sum can: signed zeros, subnormals, binade
// crossings, sums that cancel to zero, steps too small to move the sum, infinities and NaN.
const float inf = std::numeric_limits<float>::infinity();
const float nan_value = std::numeric_limits<float>::quiet_NaN();
const float awkward[] = {
    0.0f,    -0.0f,     1e-45f,      -3e-44f, 1.17549435e-38f, 0.25f,    0.999f,  -1.0f,
    3.0e-8f, 1e7f,      16777216.0f, 0.1f,    -0.3f,           1.0f / 3, 2.0e-4f, inf,
    -inf,    nan_value, 5e-39f,      -1e-39f, 0.0078125f,      4.5f};

// Fixed-seed floats across the whole exponent range.
struct Random {
    uint32_t state = 2463534242u;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float any() {
        uint32_t b = next();
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
    float in(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(next() >> 8) / 16777216.0f;
    }
};

TEST(SpanSumsWalk, EachLaneIsTheSerialSum) {
    constexpr int lanes = 32;
    Random r;
    for (const auto &[name, set] : kernel_sets()) {
        SCOPED_TRACE(name);
        for (int round = 0; round < 200; round++) {
            float s[lanes], d[lanes], expect[lanes];
            for (int k = 0; k < lanes; k++) {
                const int pick = (round + k) % 4;
                s[k] = pick == 0 ? awkward[(round * 7 + k) % std::size(awkward)] : r.in(-2, 2);
                d[k] = pick == 1 ? awkward[(round * 5 + k * 3) % std::size(awkward)]
                                 : (pick == 2 ? r.any() : r.in(-0.01f, 0.01f));
                expect[k] = s[k];
            }
            alignas(32) float out[lanes][span_chunk];
            const int n = 8 * (1 + round % 8);
            set->walk(out, lanes, n, s, d);
            for (int k = 0; k < lanes; k++) {
                for (int i = 0; i < n; i++) {
                    ASSERT_EQ(bits_of(out[k][i]), bits_of(expect[k]))
                        << "lane " << k << " step " << i;
                    expect[k] += d[k];
                }
                ASSERT_EQ(bits_of(s[k]), bits_of(expect[k])) << "lane " << k << " after the walk";
            }
        }
    }
}

// A frame and depth row for one kernel call, with guard words after the n pixels.
struct Row {
    static constexpr int guard = 16;
    uint32_t frame[span_chunk + guard];
    float depth[span_chunk + guard];
    Row(Random *r) {
        for (int i = 0; i < span_chunk + guard; i++) {
            frame[i] = r->next() & 0xFFFFFF;
            depth[i] = i % 5 == 0 ? 0.0f : r->in(0, 1);
        }
    }
    bool operator==(const Row &o) const {
        return std::memcmp(frame, o.frame, sizeof frame) == 0 &&
               std::memcmp(depth, o.depth, sizeof depth) == 0;
    }
};

// Per-pixel values for one chunk: mostly ordinary, some awkward, z sometimes equal to the depth
// already stored (the test passes on equality).
void chunk_values(Random *r, const Row &row, float *z, float *a, float *b, float *c) {
    for (int i = 0; i < span_chunk; i++) {
        const bool odd = r->next() % 8 == 0;
        z[i] = odd ? awkward[r->next() % std::size(awkward)]
                   : (i % 7 == 0 ? row.depth[i] : r->in(0, 1));
        a[i] = odd ? r->any() : r->in(-0.2f, 1.2f) * z[i];
        b[i] = odd ? awkward[r->next() % std::size(awkward)] : r->in(-0.2f, 1.2f) * z[i];
        c[i] = r->in(-0.1f, 1.1f) * z[i];
    }
}

TEST(SpanKernels, EverySetMatchesThePortableOne) {
    Random r;
    // Texels in a dense, a padded and a bottom-up layout; each is read flat and through its row
    // table, and the portable kernel on the row table is the reference.
    constexpr int tw = 37, th = 23, padded = tw + 5;
    std::vector<uint32_t> texels(padded * th);
    for (auto &t : texels) t = r.next() & 0xFFFFFF;
    struct Layout {
        std::vector<uint32_t *> rows;
        TexelSource flat, table;
    };
    Layout layouts[3];
    const int pitches[] = {tw, padded, -padded};
    for (int l = 0; l < 3; l++) {
        Layout &layout = layouts[l];
        const int pitch = pitches[l];
        uint32_t *first = pitch < 0 ? texels.data() + (th - 1) * padded : texels.data();
        for (int y = 0; y < th; y++) layout.rows.push_back(first + y * pitch);
        layout.table = {nullptr, 0, layout.rows.data(), tw - 1.0f, th - 1.0f, tw - 1.0f, th - 1.0f};
        layout.flat = layout.table;
        layout.flat.base = first;
        layout.flat.pitch = pitch;
    }

    for (const auto &[name, set] : kernel_sets()) {
        SCOPED_TRACE(name);
        for (int round = 0; round < 300; round++) {
            const int n = 1 + round % span_chunk;
            const Row start(&r);
            alignas(32) float z[span_chunk], a[span_chunk], b[span_chunk], c[span_chunk];
            chunk_values(&r, start, z, a, b, c);
            Row expect = start, got = start;
            span_kernels_portable.color(expect.frame, expect.depth, n, z, a, b, c);
            set->color(got.frame, got.depth, n, z, a, b, c);
            ASSERT_TRUE(got == expect) << "colour, round " << round << ", " << n << " pixels";
            for (const Layout &layout : layouts)
                for (const TexelSource *t : {&layout.flat, &layout.table}) {
                    Row expect_t = start, got_t = start;
                    span_kernels_portable.texture(&layout.table, expect_t.frame, expect_t.depth, n,
                                                  z, a, b);
                    set->texture(t, got_t.frame, got_t.depth, n, z, a, b);
                    ASSERT_TRUE(got_t == expect_t)
                        << "texture, pitch " << layout.flat.pitch << (t->base ? " flat" : " rows")
                        << ", round " << round;
                }
        }
    }
}

// The layout lookup reads only the row table, so synthetic addresses show each case.
TEST(TrapezoidTexels, FlatOnlyWhereEveryRowFollowsThePitch) {
    struct Case {
        const char *what;
        intptr_t first, gap; // bytes
        int width, height;
        int32_t pitch; // expected texels per row, or 0 for the row table
        int moved_row; // a row put 4 bytes off its place, or -1
    };
    const intptr_t at = intptr_t{1} << 40;
    const Case cases[] = {
        {"dense", at, 1024, 256, 256, 256, -1},
        {"padded", at, 1040, 256, 256, 260, -1},
        {"bottom-up", at, -1024, 256, 256, -256, -1},
        {"one row", at, 0, 7, 1, 0, -1},
        {"a row out of place", at, 1024, 256, 256, 0, 200},
        {"pitch not whole texels", at, 1026, 256, 256, 0, -1},
        {"rows not aligned to a texel", at + 2, 1024, 256, 256, 0, -1},
        {"index beyond int32", at, intptr_t{1} << 24, 1024, 1024, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        static uint32_t *rows[1024];
        for (int y = 0; y < c.height; y++)
            rows[y] =
                reinterpret_cast<uint32_t *>(c.first + y * c.gap + (y == c.moved_row ? 4 : 0));
        Device d{};
        d.texel_rows = rows;
        d.tex_width = c.width;
        d.tex_height = c.height;
        d.tex_max_u = c.width - 1.0f;
        d.tex_max_v = c.height - 1.0f;
        const TexelSource t = trapezoid_texels(&d);
        EXPECT_EQ(t.rows, rows);
        if (c.pitch != 0 || c.height == 1) {
            EXPECT_EQ(t.base, rows[0]);
            EXPECT_EQ(t.pitch, c.pitch);
        } else {
            EXPECT_EQ(t.base, nullptr);
        }
        EXPECT_EQ(t.col_hi, c.width - 1.0f);
        EXPECT_EQ(t.row_hi, c.height - 1.0f);
    }
}

} // namespace
