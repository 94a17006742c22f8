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

// The frame and depth rows of one chunk, with guard words after each row's pixels.
struct Rows {
    static constexpr int guard = 16;
    uint32_t frame[span_rows][span_chunk + guard];
    float depth[span_rows][span_chunk + guard];
    Rows(Random *r) {
        for (int j = 0; j < span_rows; j++)
            for (int i = 0; i < span_chunk + guard; i++) {
                frame[j][i] = r->next() & 0xFFFFFF;
                depth[j][i] = i % 5 == 0 ? 0.0f : r->in(0, 1);
            }
    }
    bool operator==(const Rows &o) const {
        return std::memcmp(frame, o.frame, sizeof frame) == 0 &&
               std::memcmp(depth, o.depth, sizeof depth) == 0;
    }
    // A chunk over these rows: rows rows, row j with n[j] pixels.
    SpanChunk chunk(int rows, const int *n) {
        SpanChunk c;
        c.rows = rows;
        for (int j = 0; j < rows; j++) {
            c.frame[j] = frame[j];
            c.depth[j] = depth[j];
            c.n[j] = n[j];
        }
        return c;
    }
};

// Per-pixel values for one chunk: mostly ordinary, some awkward, z sometimes equal to the depth
// already stored (the test passes on equality).
struct Values {
    alignas(32) float z[span_rows][span_chunk], a[span_rows][span_chunk];
    alignas(32) float b[span_rows][span_chunk], c[span_rows][span_chunk];
    Values(Random *r, const Rows &rows) {
        for (int j = 0; j < span_rows; j++)
            for (int i = 0; i < span_chunk; i++) {
                const bool odd = r->next() % 8 == 0;
                z[j][i] = odd ? awkward[r->next() % std::size(awkward)]
                              : (i % 7 == 0 ? rows.depth[j][i] : r->in(0, 1));
                a[j][i] = odd ? r->any() : r->in(-0.2f, 1.2f) * z[j][i];
                b[j][i] =
                    odd ? awkward[r->next() % std::size(awkward)] : r->in(-0.2f, 1.2f) * z[j][i];
                c[j][i] = r->in(-0.1f, 1.1f) * z[j][i];
            }
    }
};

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
        for (int round = 0; round < 100; round++) {
            // Rows of every length from 0 to a whole chunk, and chunks of fewer rows.
            const int rows = 1 + round % span_rows;
            int n[span_rows];
            for (int j = 0; j < rows; j++) n[j] = (round * 7 + j * 13) % (span_chunk + 1);
            const Rows start(&r);
            const Values v(&r, start);
            Rows expect = start, got = start;
            SpanChunk want = expect.chunk(rows, n), have = got.chunk(rows, n);
            span_kernels_portable.color(&want, v.z, v.a, v.b, v.c);
            set->color(&have, v.z, v.a, v.b, v.c);
            ASSERT_TRUE(got == expect) << "colour, round " << round;
            for (const Layout &layout : layouts)
                for (const TexelSource *t : {&layout.flat, &layout.table}) {
                    Rows expect_t = start, got_t = start;
                    SpanChunk want_t = expect_t.chunk(rows, n), have_t = got_t.chunk(rows, n);
                    span_kernels_portable.texture(&layout.table, &want_t, v.z, v.a, v.b);
                    set->texture(t, &have_t, v.z, v.a, v.b);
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
