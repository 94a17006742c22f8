/*
 * Checks the table that turns linear light into sRGB, the function that looks colours up in it,
 * and the lighting that applies it. The table is held against the formula worked in doubles; the
 * lookup is then held against the table, and lit vertices against the lookup. A wrong table entry
 * therefore shows in the first test only.
 */
#include "model/srgb.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/model_light.h"

using namespace orrelin;

namespace {

// The sRGB curve for x in 0 to 1: a straight line near black, a power curve above it.
double encode(double x) {
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

TEST(Srgb, TheTableIsTheEncodingRounded) {
    EXPECT_EQ(model_srgb_table[0], 0);
    EXPECT_EQ(model_srgb_table[MODEL_SRGB_STEPS - 1], 65535);
    for (int i = 0; i < MODEL_SRGB_STEPS; i++) {
        // Halves round up: step 1 gives 65535 * 12.92 / 4095 = 206.77, stored as 207.
        const double want = std::floor(65535.0 * encode(i / 4095.0) + 0.5);
        ASSERT_EQ(model_srgb_table[i], want) << "step " << i;
        if (i > 0) {
            // Even near white, where the curve is flattest, neighbouring steps lie about 7 apart,
            // so no two may share a value.
            ASSERT_GT(model_srgb_table[i], model_srgb_table[i - 1]) << "step " << i;
        }
    }
}

TEST(Srgb, EncodingHoldsLightToTheFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float linear;
        int step;
    };
    // Each step is linear * 4095 rounded to nearest: 0.5 gives 2047.5, so 2048; 1e-4 gives 0.41,
    // so 0. NaN must land on black.
    const Case cases[] = {{0, 0},       {-1, 0},      {nan, 0},         {-inf, 0},
                          {1, 4095},    {2, 4095},    {inf, 4095},      {0.5f, 2048},
                          {0.214f, 876}, {1e-4f, 0},  {1.3e-4f, 1},     {0.99999f, 4095}};
    for (const Case &c : cases)
        EXPECT_EQ(model_srgb_encode(c.linear),
                  static_cast<float>(model_srgb_table[c.step]) * (1.0f / 65535.0f))
            << c.linear;
    // Linear mid grey is a light grey on screen.
    EXPECT_NEAR(model_srgb_encode(0.5f), 0.7354f, 1e-4f);
}

// A glTF part is lit in linear light and encoded; an OBJ part keeps its colour as the frame's.
TEST(Srgb, OnlyLinearMaterialsAreEncoded) {
    Model m;
    Vertex v{};
    v.pos = {0, 0, 0, 1};
    v.color = {0.8f, 0.3f, 0.05f};
    v.rhw = 1;
    m.vertices = {v, v};
    m.normals = {{0, 0, 1, 0}, {0.6f, 0, 0.8f, 0}};
    Mat4 turn;
    mat4_identity(&turn);
    for (bool unlit : {false, true}) {
        SCOPED_TRACE(unlit ? "unlit" : "lit");
        const ModelMaterial frame_values = {.unlit = unlit};
        const ModelMaterial linear = {.unlit = unlit, .linear = true};
        m.parts = {{-1, 0, 2, 0, 0, {}, frame_values}};
        Vertex as_is[2], encoded[2];
        model_light_part(&m, &m.parts[0], &turn, as_is);
        // Only the linear flag changes between the two passes, so the first pass holds the exact
        // values the second must encode, after any lighting.
        m.parts[0].material = linear;
        model_light_part(&m, &m.parts[0], &turn, encoded);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(encoded[i].color.r, model_srgb_encode(as_is[i].color.r));
            EXPECT_EQ(encoded[i].color.g, model_srgb_encode(as_is[i].color.g));
            EXPECT_EQ(encoded[i].color.b, model_srgb_encode(as_is[i].color.b));
        }
    }
}

} // namespace
