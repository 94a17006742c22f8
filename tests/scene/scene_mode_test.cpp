#include "scene/scene_mode.h"

#include <gtest/gtest.h>

#include "raster/device.h"

using namespace orrelin;

namespace {

// The three modes in the order Space steps through them, each named and found again by its name.
TEST(SceneMode, NamesTheDemosModesInSpaceOrder) {
    const struct {
        int mode;
        const char *name;
    } expected[] = {
        {MODE_WIREFRAME, "wireframe"}, {MODE_TEXTURE, "texture"}, {MODE_COLOR, "color"}};
    ASSERT_EQ(scene_mode_count, 3);
    for (int i = 0; i < scene_mode_count; i++) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(scene_modes[i], expected[i].mode);
        ASSERT_NE(scene_mode_name(expected[i].mode), nullptr);
        EXPECT_STREQ(scene_mode_name(expected[i].mode), expected[i].name);
        EXPECT_EQ(scene_mode_parse(expected[i].name), expected[i].mode);
    }
}

// The other flag combinations, and values that are no flags at all, have no name.
TEST(SceneMode, OtherValuesHaveNoName) {
    for (int mode : {0, 3, 5, 6, 7, 8, -1, MODE_WIREFRAME | MODE_TEXTURE | MODE_COLOR, 1 << 30})
        EXPECT_EQ(scene_mode_name(mode), nullptr) << mode;
}

// Only the exact names parse: no other case, no abbreviation, no blanks, no spelling or number.
TEST(SceneMode, ParsesOnlyTheExactNames) {
    for (const char *name : {"", "Wireframe", "TEXTURE", "colour", "wire", "textured", " color",
                             "color ", "texture\n", "2", "wireframe,texture"})
        EXPECT_EQ(scene_mode_parse(name), -1) << '"' << name << '"';
}

} // namespace
