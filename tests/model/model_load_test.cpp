// The loaders on the test models and on small files made here: what each format's features turn
// into (triangles, parts by texture, shared and flat vertices, colours, texture coordinates,
// node transforms, the bounding sphere), and where their files are looked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/model_paths.h"
#include "model/model_texture.h"
#include "raster/device.h"
#include "raster/mipmap.h"
#include "table_files.h"

using namespace orrelin;

namespace {

using orrelin::Model;

std::string models(const char *name) {
    return std::string(ORRELIN_SOURCE_DIR "/tests/models/") + name;
}

Model load(const char *name) {
    Model m;
    std::string error;
    EXPECT_TRUE(orrelin::model_load(&m, models(name).c_str(), &error)) << error;
    EXPECT_TRUE(m.warnings.empty());
    return m;
}

int triangles(const Model &m) {
    return static_cast<int>(m.indices.size() / 3);
}

bool load_obj(Model *m, const std::string &obj, TableFiles *table, std::string *error) {
    const orrelin::ModelFiles files = {TableFiles::read, table};
    return orrelin::model_load_obj(m, "dir/m.obj",
                                   reinterpret_cast<const unsigned char *>(obj.data()), obj.size(),
                                   &files, error);
}

TEST(ModelLoad, TheTestModels) {
    struct Expected {
        const char *file;
        int triangles, vertices, parts, textures;
    };
    const Expected cases[] = {
        // Six textured quads sharing their 24 corners; the roof's 4 triangles flat, 3 corners each.
        {"crate.obj", 16, 36, 2, 1},
        // Two hexagons (4 triangles each) and six quads, all flat.
        {"prism.obj", 20, 60, 1, 0},
        // Three instances of the 24-corner cube and the flat pyramid of 6 triangles.
        {"tower.gltf", 42, 90, 1, 0},
        // A strip of 8 triangles, textured, and a fan of 8.
        {"tiles.glb", 16, 48, 2, 1},
        {"banner.gltf", 2, 6, 1, 1},
        {"torus.glb", 9216, 4608, 1, 0},
    };
    for (const Expected &e : cases) {
        SCOPED_TRACE(e.file);
        Model m = load(e.file);
        EXPECT_EQ(triangles(m), e.triangles);
        EXPECT_EQ(static_cast<int>(m.vertices.size()), e.vertices);
        EXPECT_EQ(static_cast<int>(m.parts.size()), e.parts);
        EXPECT_EQ(static_cast<int>(m.textures.size()), e.textures);
        EXPECT_EQ(orrelin::model_default_mode(&m), e.textures ? MODE_TEXTURE : MODE_COLOR);
    }
}

TEST(ModelLoad, TexturesKeepTheirSizeAndGetTheirChain) {
    const Model banner = load("banner.gltf");
    ASSERT_EQ(banner.textures.size(), 1u);
    const ModelTexture &t = banner.textures[0];
    EXPECT_EQ(t.width, 1300); // within the device's 8,192: as it is
    EXPECT_EQ(t.height, 52);
    ASSERT_EQ(t.chain.size(), mipmap_chain_texels(1300, 52));
    // Level 1 is the box filter of the base, level 2 of level 1, and so on to 1 x 1.
    std::vector<uint32_t> level(650 * 26);
    mipmap_reduce(t.texels.data(), 4 * 1300, 1300, 52, level.data());
    EXPECT_TRUE(std::equal(level.begin(), level.end(), t.chain.begin()));
    TextureLevel levels[DEVICE_MAX_TEXTURE_LEVELS];
    ASSERT_EQ(model_texture_levels(&t, levels), mipmap_level_count(1300, 52));
    EXPECT_EQ(levels[0].bits, t.texels.data());
    EXPECT_EQ(levels[1].bits, t.chain.data());
    EXPECT_EQ(levels[2].width, 325);
    EXPECT_EQ(levels[2].height, 13);
    EXPECT_EQ(levels[2].bits, t.chain.data() + 650 * 26);
    EXPECT_EQ(levels[10].width, 1);
    EXPECT_EQ(levels[10].height, 1);
    const Model tiles = load("tiles.glb");
    EXPECT_EQ(tiles.textures[0].width, 128); // the JPEG, as it is
}

TEST(ModelLoad, ObjColoursCoordinatesAndMaterials) {
    TableFiles table;
    table.files["dir/sub/m.mtl"] = "newmtl red\nKd 1 0.5 0.25\n";
    Model m;
    std::string error;
    ASSERT_TRUE(load_obj(&m,
                         "mtllib sub\\m.mtl\n"
                         "v 0 0 0 0.5 1 1\nv 2 0 0\nv 0 4 0\nvt 0.25 0.25\n"
                         "usemtl red\nf 1/1 2/1 3/1\n",
                         &table, &error))
        << error;
    ASSERT_EQ(m.vertices.size(), 3u);
    EXPECT_EQ(m.vertices[0].color.r, 0.5f); // the vertex's colour times Kd
    EXPECT_EQ(m.vertices[0].color.g, 0.5f);
    EXPECT_EQ(m.vertices[0].color.b, 0.25f);
    EXPECT_EQ(m.vertices[1].color.r, 1.0f);
    EXPECT_EQ(m.vertices[0].uv.u, 0.25f);
    EXPECT_EQ(m.vertices[0].uv.v, 0.75f); // OBJ's v runs up the image, the device's down
    // The face's own normal, (b - a) x (c - a), counter-clockwise toward +z.
    EXPECT_EQ(m.normals[0].z, 1.0f);
    // The sphere: the box's centre and the farthest corner from it.
    EXPECT_EQ(m.centre.x, 1.0f);
    EXPECT_EQ(m.centre.y, 2.0f);
    EXPECT_EQ(m.radius, static_cast<float>(std::sqrt(5.0)));
}

TEST(ModelLoad, ObjCornersWithNormalsShareVertices) {
    TableFiles table;
    Model m;
    std::string error;
    ASSERT_TRUE(load_obj(&m,
                         "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 3\n"
                         "f 1//1 2//1 3//1 4//1\nf 1 2 3\n",
                         &table, &error))
        << error;
    EXPECT_EQ(m.indices.size(), 9u);
    EXPECT_EQ(m.vertices.size(), 4u + 3u); // the quad's four shared, the bare triangle's three
    EXPECT_EQ(m.normals[0].z, 1.0f);       // the file's normal, made unit
}

TEST(ModelLoad, AMissingMaterialLibraryIsAWarning) {
    TableFiles table;
    Model m;
    std::string error;
    ASSERT_TRUE(load_obj(&m, "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl x\nf 1 2 3\n",
                         &table, &error))
        << error;
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0], "dir/gone.mtl: no such file; its materials are white");
    EXPECT_EQ(m.vertices[0].color.r, 1.0f);
}

// A library named again is not read again, and a texture two materials name is decoded once.
TEST(ModelLoad, ObjReadsEachFileOnce) {
    TableFiles table;
    table.files["dir/m.mtl"] = "newmtl a\nmap_Kd t.png\nnewmtl b\nmap_Kd t.png\n";
    Model m;
    std::string error;
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 100; i++) obj += "mtllib m.mtl\n";
    obj += "usemtl a\nf 1 2 3\nusemtl b\nf 1 3 2\n";
    ASSERT_TRUE(load_obj(&m, obj, &table, &error)) << error;
    EXPECT_EQ(table.asked, (std::vector<std::string>{"dir/m.mtl", "dir/t.png"}));
    ASSERT_EQ(m.warnings.size(), 1u); // t.png is no file of the table
    EXPECT_EQ(m.warnings[0], "dir/t.png: no such file; drawn untextured");
}

TEST(ModelLoad, GltfNodeTransformsApply) {
    // The tower's base is the unit cube scaled by (2.4, 0.5, 2.4) under a root turned by 30
    // degrees about +y: its bottom, the lowest corners of all, lies at y -0.25 and its corners at
    // 1.2 * sqrt(2) from the axis (each corner on three faces of its own normal).
    const Model m = load("tower.gltf");
    int bottom = 0;
    for (const Vertex &v : m.vertices) {
        EXPECT_GE(v.pos.y, -0.25f - 1e-6f);
        if (v.pos.y > -0.2f) continue;
        bottom++;
        EXPECT_NEAR(v.pos.x * v.pos.x + v.pos.z * v.pos.z, 2 * 1.2f * 1.2f, 1e-4f);
        EXPECT_NEAR(
            std::abs(v.pos.x),
            1.2 * (std::cos(M_PI / 6) + std::sin(M_PI / 6) * (std::abs(v.pos.x) > 1.2 ? 1 : -1)),
            1e-4);
    }
    EXPECT_EQ(bottom, 12);
}

// A .gltf saved as UTF-16 reaches the glTF loader, which names the encoding.
TEST(ModelLoad, Utf16JsonIsNamedAsSuch) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("orrelin-utf16-" + std::to_string(std::random_device()()) + ".gltf");
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("{\"asset\":{\"version\":\"2.0\"}}")) utf16 += std::string{c, '\0'};
    std::ofstream(path, std::ios::binary) << utf16;
    Model m;
    std::string error;
    EXPECT_FALSE(orrelin::model_load(&m, path.string().c_str(), &error));
    EXPECT_EQ(error, path.string() + ": UTF-16 text: expected UTF-8 JSON");
    std::filesystem::remove(path);
}

TEST(ModelPaths, ResolveBesideTheModel) {
    std::string path, error;
    EXPECT_TRUE(orrelin::model_resolve("a/b/", "c%20d.bin", true, &path, &error));
    EXPECT_EQ(path, "a/b/c d.bin");
    EXPECT_TRUE(orrelin::model_resolve("a/", "..\\t\\x.png", false, &path, &error));
    EXPECT_EQ(path, "t/x.png");
    // One spelling for each file, so that it is read once however it is named.
    EXPECT_TRUE(orrelin::model_resolve("a/", "././b//../x.png", false, &path, &error));
    EXPECT_EQ(path, "a/x.png");
    EXPECT_TRUE(orrelin::model_resolve("a/", "%2E%2E%2F..%2Fx.png", true, &path, &error));
    EXPECT_EQ(path, "../x.png");
    EXPECT_TRUE(orrelin::model_resolve("", "c%20d.png", false, &path, &error));
    EXPECT_EQ(path, "c%20d.png"); // OBJ names are not URIs
    for (const char *refused :
         {"https://x/y.bin", "file:///etc/y", "C:\\y.bin", "/etc/y.bin", "ftp:y", "%zz", ""}) {
        EXPECT_FALSE(orrelin::model_resolve("a/", refused, true, &path, &error)) << refused;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(orrelin::model_folder_of("x/y/z.obj"), "x/y/");
    EXPECT_EQ(orrelin::model_folder_of("z.obj"), "");
}

TEST(ModelPaths, DataUris) {
    std::vector<unsigned char> bytes;
    std::string mime, error;
    EXPECT_TRUE(orrelin::model_data_uri_decode("data:image/png;base64,AAECAw==", 100, &bytes, &mime,
                                               &error));
    EXPECT_EQ(mime, "image/png");
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 1, 2, 3}));
    EXPECT_TRUE(orrelin::model_data_uri_decode("data:,a%20b", 100, &bytes, &mime, &error));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a b");
    EXPECT_TRUE(orrelin::model_data_uri_decode("data:;base64,-_8", 100, &bytes, &mime, &error));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0xFB, 0xFF}));
    for (const char *bad : {"data:;base64,AAECA", "data:;base64,AA=A", "data:;base64,A*", "data:x",
                            "data:;base64,AAAAAAAA"}) {
        EXPECT_FALSE(orrelin::model_data_uri_decode(bad, 4, &bytes, &mime, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
