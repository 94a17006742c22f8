// Loads confined to a root folder: every name that resolves outside it (through "..", an escaped
// "..", a link, an absolute path) and every file that is not a regular one is refused with one
// message, the same whether or not the file exists; without a root, names outside the model's
// folder keep working as viewers read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "model/model.h"
#include "support/hostile_models.h"

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path &path, const support::Bytes &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path &path, const std::string &text) {
    write_file(path, support::Bytes(text.begin(), text.end()));
}

class ModelRootTest : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        top = fs::temp_directory_path() / ("orrelin-root-test-" + std::to_string(random()));
        root = top / "uploads";
        fs::create_directories(root / "sub");
        // A picture outside the root, and one inside it.
        write_file(top / "secret.png", support::png_of_black(2, 2, 8, false));
        write_file(root / "inside.png", support::png_of_black(2, 2, 8, false));
    }
    void TearDown() override { fs::remove_all(top); }

    // An OBJ in the root whose materials each map one of names; the warnings of its load.
    std::vector<std::string> warnings_of(const std::vector<std::string> &names, bool confined) {
        std::string mtl, obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
        for (size_t i = 0; i < names.size(); i++) {
            mtl += "newmtl m" + std::to_string(i) + "\nmap_Kd " + names[i] + "\n";
            obj += "usemtl m" + std::to_string(i) + "\nf 1 2 3\n";
        }
        write_text(root / "m.mtl", mtl);
        write_text(root / "m.obj", obj);
        orrelin::Model model;
        std::string error;
        const std::string path = (root / "m.obj").string(), folder = root.string();
        EXPECT_TRUE(
            orrelin::model_load(&model, path.c_str(), &error, confined ? folder.c_str() : nullptr))
            << error;
        textures = static_cast<int>(model.textures.size());
        return model.warnings;
    }

    fs::path top, root;
    int textures = 0;
};

TEST_F(ModelRootTest, NamesOutsideTheRootAreRefusedAlikeWhetherOrNotTheyExist) {
    // Each a file of its own: one file named twice is tried once and warned of once.
    write_file(top / "secret2.png", support::png_of_black(2, 2, 8, false));
    write_file(top / "secret3.png", support::png_of_black(2, 2, 8, false));
    std::vector<std::string> outside = {"../secret.png", "../missing.png", "sub/../../secret2.png",
                                        "..\\secret3.png", "../../../../../../proc/self/environ"};
    std::error_code code;
    fs::create_symlink(top / "secret.png", root / "link.png", code);
    if (!code) outside.push_back("link.png");
#if !defined(_WIN32)
    if (mkfifo((root / "fifo.png").c_str(), 0600) == 0) outside.push_back("fifo.png");
#endif
    const std::vector<std::string> warnings = warnings_of(outside, true);
    ASSERT_EQ(warnings.size(), outside.size());
    EXPECT_EQ(textures, 0);
    for (const std::string &w : warnings) {
        // Only the name, as the file gives it: nothing that tells a missing file from a present
        // one.
        const size_t colon = w.find(": ");
        ASSERT_NE(colon, std::string::npos) << w;
        EXPECT_EQ(w.substr(colon),
                  std::string(": ") + orrelin::MODEL_ROOT_REFUSED + "; drawn untextured");
    }
}

TEST_F(ModelRootTest, NamesInsideTheRootAreRead) {
    EXPECT_TRUE(warnings_of({"inside.png", "sub/../inside.png", "./inside.png"}, true).empty());
    EXPECT_EQ(textures, 1); // one file, however it is named
}

TEST_F(ModelRootTest, WithoutARootNamesBesideTheFolderWork) {
    EXPECT_TRUE(warnings_of({"../secret.png"}, false).empty());
    EXPECT_EQ(textures, 1);
}

TEST_F(ModelRootTest, GltfBuffersAndTheModelItselfAreConfinedToo) {
    write_file(top / "outside.bin", support::Bytes(36, 0));
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"%2E%2E%2Foutside.bin\","
        "\"byteLength\":36}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"accessors\":"
        "[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}],\"meshes\":"
        "[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"nodes\":[{\"mesh\":0}]}";
    write_text(root / "m.gltf", json);
    orrelin::Model model;
    std::string error;
    const std::string gltf = (root / "m.gltf").string(), folder = root.string();
    EXPECT_FALSE(orrelin::model_load(&model, gltf.c_str(), &error, folder.c_str()));
    EXPECT_NE(error.find(orrelin::MODEL_ROOT_REFUSED), std::string::npos) << error;
    EXPECT_TRUE(orrelin::model_load(&model, gltf.c_str(), &error)) << error; // unconfined

    write_text(top / "outside.gltf", json);
    const std::string outside = (top / "outside.gltf").string();
    EXPECT_FALSE(orrelin::model_load(&model, outside.c_str(), &error, folder.c_str()));
    EXPECT_EQ(error, outside + ": " + orrelin::MODEL_ROOT_REFUSED);

    const std::string not_a_folder = (top / "secret.png").string();
    EXPECT_FALSE(orrelin::model_load(&model, gltf.c_str(), &error, not_a_folder.c_str()));
    EXPECT_EQ(error, not_a_folder + ": not a folder");
}

} // namespace
