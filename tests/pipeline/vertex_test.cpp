/*
 * Checks vertex arithmetic by exact float results. Preparing a vertex stores 1/w in rhw and scales
 * uv and colour by it, so the lerp and step tests of the worked example must run on vertices
 * already prepared. Stepping yields a per-unit increment, and adding accumulates such increments
 * field by field. Two accessors treat a Vertex as eleven consecutive floats (pos 0-3, uv 4-5,
 * colour 6-9, rhw 10), which lets loops cover the whole record.
 */
#include "pipeline/vertex.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/float_bits.h"

using namespace orrelin;

namespace {

using test_support::bits_of;

constexpr int fields = 11;
// Indexing by float is valid only while the record has no padding and no extra field.
static_assert(sizeof(Vertex) == fields * sizeof(float));
static_assert(Color{0.1f, 0.2f, 0.3f}.a == 1.0f, "a colour without alpha is opaque");

float *field(Vertex *v, int i) {
    return reinterpret_cast<float *>(v) + i;
}
float get(const Vertex &v, int i) {
    float f;
    std::memcpy(&f, reinterpret_cast<const char *>(&v) + i * sizeof(float), sizeof f);
    return f;
}

// Screen vertex A: x 0, clip w 2, u 0, r 1. B: x 10, clip w 4, u 1, r 0.
Vertex vertex_a() {
    return {{0, 0, 0, 2}, {0, 0}, {1, 0, 0}, 1};
}
Vertex vertex_b() {
    return {{10, 0, 0, 4}, {1, 0}, {0, 0, 0}, 1};
}

TEST(Vertex, WorkedExample) {
    Vertex a = vertex_a(), b = vertex_b();
    // For A, 1 / 2 gives rhw 0.5 and r 1 * 0.5; for B, 1 / 4 gives rhw 0.25 and u 1 * 0.25.
    vertex_prepare(&a);
    vertex_prepare(&b);
    EXPECT_EQ(a.rhw, 0.5f);
    EXPECT_EQ(a.uv.u, 0.0f);
    EXPECT_EQ(a.color.r, 0.5f);
    EXPECT_EQ(a.pos.w, 2.0f); // pos is left as it was
    EXPECT_EQ(b.rhw, 0.25f);
    EXPECT_EQ(b.uv.u, 0.25f);
    EXPECT_EQ(b.color.r, 0.0f);
    EXPECT_EQ(b.pos.w, 4.0f);

    Vertex mid;
    vertex_lerp(&mid, &a, &b, 0.5f);
    EXPECT_EQ(mid.pos.x, 5.0f);
    // w is set to 1, not blended: the mean of 2 and 4 would be 3.
    EXPECT_EQ(mid.pos.w, 1.0f);
    EXPECT_EQ(mid.uv.u, 0.125f);
    EXPECT_EQ(mid.color.r, 0.25f);
    EXPECT_EQ(mid.rhw, 0.375f);
    // Dividing by the blended rhw undoes the scaling: 0.125 / 0.375 = 1/3.
    EXPECT_NEAR(mid.uv.u / mid.rhw, 1.0f / 3.0f, 1e-7f); // perspective-correct, not 0.5
    EXPECT_NEAR(mid.color.r / mid.rhw, 2.0f / 3.0f, 1e-7f);

    Vertex step;
    // Unlike the lerp, the step treats w as any other field: (4 - 2) / 10 = 0.2.
    vertex_step(&step, &a, &b, 10.0f);
    EXPECT_EQ(step.pos.x, 1.0f);
    EXPECT_EQ(step.pos.w, 0.2f);
    EXPECT_EQ(step.uv.u, 0.025f);
    EXPECT_EQ(step.color.r, -0.05f);
    EXPECT_EQ(step.rhw, -0.025f);
    EXPECT_EQ(step.pos.y, 0.0f);
    EXPECT_EQ(step.uv.v, 0.0f);
}

TEST(VertexPrepare, UnitWKeepsTheAttributes) {
    // rhw starts at 42 to show that it is overwritten, not multiplied.
    Vertex v = {{3, 4, 0.5f, 1}, {0.3f, 0.7f}, {0.1f, 0.2f, 0.9f}, 42};
    const Vertex before = v;
    vertex_prepare(&v);
    EXPECT_EQ(v.rhw, 1.0f);
    // Ten floats stop just short of rhw, the one field that changes.
    EXPECT_EQ(std::memcmp(&v, &before, 10 * sizeof(float)), 0);
}

TEST(VertexLerp, TZeroGivesTheFirstVertexWithUnitW) {
    const Vertex a = {{1.1f, 2.2f, 0.3f, 7}, {0.4f, 0.5f}, {0.6f, 0.7f, 0.8f}, 0.9f};
    const Vertex b = {{-9, 1e30f, 4, 3}, {8, -8}, {5, 5, -5}, 0.1f};
    Vertex out;
    vertex_lerp(&out, &a, &b, 0.0f);
    for (int i = 0; i < fields; i++) {
        // Field 3 is pos.w, which becomes 1 instead of a's 7.
        if (i == 3) continue;
        EXPECT_EQ(bits_of(get(out, i)), bits_of(get(a, i))) << "field " << i;
    }
    EXPECT_EQ(out.pos.w, 1.0f);

    vertex_lerp(&out, &a, &b, 2.0f); // not clamped: extrapolates
    // 0.5 + 2 * (-8 - 0.5) = -16.5.
    EXPECT_EQ(out.uv.v, -16.5f);
    EXPECT_EQ(out.pos.w, 1.0f);
}

// Every field zero: a brace-initialised record's alpha is 1.
Vertex zeros() {
    Vertex v;
    for (int i = 0; i < fields; i++) *field(&v, i) = 0.0f;
    return v;
}

TEST(VertexStep, AllElevenFieldsWithOneReciprocal) {
    Vertex a = zeros(), b;
    // A different value in each field exposes one that is skipped or swapped.
    for (int i = 0; i < fields; i++) *field(&b, i) = static_cast<float>(i + 1);
    Vertex step, back;
    vertex_step(&step, &a, &b, 4.0f);
    vertex_step(&back, &a, &b, -4.0f);
    for (int i = 0; i < fields; i++) {
        EXPECT_EQ(get(step, i), (i + 1) * 0.25f) << "field " << i;
        EXPECT_EQ(get(back, i), -get(step, i)) << "field " << i;
    }

    // (b - a) * (1 / 3), not (b - a) / 3: the two differ for a difference of 5.
    a = {};
    // Both records hold the same defaults, so every difference except uv.v is 0.
    b = {};
    b.uv.v = 5;
    vertex_step(&step, &a, &b, 3.0f);
    EXPECT_EQ(step.uv.v, 5.0f * (1.0f / 3.0f));
    EXPECT_NE(step.uv.v, 5.0f / 3.0f);

    // A zero divisor gives infinities, and NaN where the difference is 0.
    vertex_step(&step, &a, &b, 0.0f);
    EXPECT_TRUE(std::isinf(step.uv.v));
    EXPECT_TRUE(std::isnan(step.uv.u));
}

TEST(VertexAdd, RunningSumOfAllElevenFields) {
    // The sum must start from true zeros, since a default alpha of 1 would end near 2.
    Vertex acc = zeros(), inc;
    for (int i = 0; i < fields; i++) *field(&inc, i) = 0.1f;
    for (int k = 0; k < 10; k++) vertex_add(&acc, &inc);
    // Ten additions of 0.1f give 1.0000001, while 10 * 0.1f gives 1.
    for (int i = 0; i < fields; i++) {
        EXPECT_EQ(get(acc, i), 1.0000001f) << "field " << i;
        EXPECT_NE(get(acc, i), 10 * 0.1f);
    }
}

} // namespace
