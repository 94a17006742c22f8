// The hostile model files of support/hostile_models.h: each is refused, or drawn with its
// warnings, with the message that names its real cause, and reads each file it names once. Their
// time and memory are measured by orrelin-bench (BM_HostileModel).
#include <gtest/gtest.h>

#include <string>

#include "support/hostile_models.h"

namespace {

TEST(HostileModels, EachGivesItsOutcomeAndReadsEachFileOnce) {
    for (support::HostileModel &c : support::hostile_models()) {
        SCOPED_TRACE(c.name);
        orrelin::Model model;
        std::string error;
        const bool loaded = support::hostile_load(&c, &model, &error);
        ASSERT_EQ(loaded, c.loads) << error;
        if (!loaded) {
            EXPECT_NE(error.find(c.words), std::string::npos) << error;
            EXPECT_TRUE(model.vertices.empty());
        } else {
            ASSERT_EQ(model.warnings.size(), static_cast<size_t>(c.warnings));
            if (!c.words.empty()) {
                EXPECT_NE(model.warnings.back().find(c.words), std::string::npos)
                    << model.warnings.back();
            }
        }
        for (const auto &[path, reads] : c.folder.reads) EXPECT_EQ(reads, 1) << path;
    }
}

// Every image tried counts against the decodes a load may make, whether it decodes or not.
TEST(HostileModels, FailedDecodesCountAgainstTheTextureBudget) {
    for (support::HostileModel &c : support::hostile_models()) {
        if (std::string(c.name) != "a hundred damaged images, each its own") continue;
        orrelin::Model model;
        std::string error;
        ASSERT_TRUE(support::hostile_load(&c, &model, &error)) << error;
        ASSERT_EQ(model.warnings.size(), 100u);
        int damaged = 0, refused = 0;
        for (const std::string &w : model.warnings) {
            damaged += w.find("a damaged PNG image") != std::string::npos;
            refused += w.find("more than 64 images to decode") != std::string::npos;
        }
        EXPECT_EQ(damaged, orrelin::MODEL_MAX_TEXTURES);
        EXPECT_EQ(refused, 100 - orrelin::MODEL_MAX_TEXTURES);
        EXPECT_TRUE(model.textures.empty());
        return;
    }
    FAIL() << "the case is missing";
}

} // namespace
