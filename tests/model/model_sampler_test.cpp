// How textures are sampled as their files say: glTF samplers (defaults, every value, unknown ones
// as warnings), KHR_texture_transform and texCoord sets, MTL's map_Kd options, and the view's
// filter override with the device's sampler left as it was found.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/model_view.h"
#include "raster/device.h"
#include "raster/mesh.h"
#include "table_files.h"

using namespace orrelin;

namespace {

// Files from a table holding t.png, the 8 x 8 test texture.
TableFiles texture_files() {
    TableFiles t;
    std::ifstream in(ORRELIN_SOURCE_DIR "/tests/models/ramp.png", std::ios::binary);
    // The key carries the folder because the models are loaded as dir/m.gltf and dir/m.obj, while
    // they name the picture as plain t.png. The loader asks the table for the name joined to the
    // model's folder.
    t.files["dir/t.png"] = std::string(std::istreambuf_iterator<char>(in), {});
    return t;
}

// The corners' TEXCOORD_0 and TEXCOORD_1.
constexpr float uv0[3][2] = {{0, 0}, {1, 0}, {0.5f, 2}};
// The values differ from uv0 at every corner, so a load that reads the wrong set cannot pass by
// chance. Several lie outside 0 to 1, which also shows that coordinates are stored unwrapped.
constexpr float uv1[3][2] = {{0.25f, 0.75f}, {-1, 3}, {2.5f, -0.5f}};

// A glTF of one textured triangle: positions, TEXCOORD_0 and TEXCOORD_1 in b.bin, its material's
// base colour textureInfo given as info (JSON members after "index":0), its texture's members as
// texture, and the document's other members (samplers, extensionsRequired) as extra.
bool load_gltf(Model *m, const std::string &info, const std::string &texture,
               const std::string &extra, std::string *error,
               const std::string &nodes = "[{\"mesh\":0}]") {
    TableFiles table = texture_files();
    std::string bin;
    // The order of these writes fixes the byte offsets in the JSON below: 3 positions of 12 bytes
    // fill 0 to 35, uv0 takes 24 bytes from 36, and uv1 takes 24 from 60, 84 in all. A change to
    // either array's size or to this order needs the buffer views and byteLength changed with it.
    put_floats(&bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    for (const auto &uv : uv0) put_floats(&bin, {uv[0], uv[1]});
    for (const auto &uv : uv1) put_floats(&bin, {uv[0], uv[1]});
    table.files["dir/b.bin"] = bin;
    // The caller's pieces are pasted in as raw text. info and texture follow an existing member
    // and extra follows the images array, so each must be empty or begin with a comma. nodes
    // replaces a whole array instead, and so has no comma.
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"b.bin\",\"byteLength\":84}],"
        "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36},{\"buffer\":0,\"byteOffset\":36,"
        "\"byteLength\":24},{\"buffer\":0,\"byteOffset\":60,\"byteLength\":24}],"
        "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"},"
        "{\"bufferView\":1,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"},"
        "{\"bufferView\":2,\"componentType\":5126,\"count\":3,\"type\":\"VEC2\"}],"
        "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,"
        "\"TEXCOORD_1\":2},\"material\":0}]}],\"nodes\":" +
        nodes +
        ","
        "\"materials\":[{\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":0" +
        info + "}}}],\"textures\":[{\"source\":0" + texture +
        "}],\"images\":[{\"uri\":\"t.png\"}]" + extra + "}";
    // The reader callback is paired with a pointer to the local table, which stays alive until the
    // load below has returned.
    const ModelFiles files = {TableFiles::read, &table};
    return model_load_gltf(m, "dir/m.gltf", reinterpret_cast<const unsigned char *>(json.data()),
                           json.size(), &files, error);
}

// Builds an expected sampler in one expression for the tables below. The four arguments are all
// plain ints, so swapping two of them compiles silently: wraps come first, u before v, then
// magnify before minify.
ModelSampler sampler(int wrap_u, int wrap_v, int magnify, int minify) {
    ModelSampler s;
    s.wrap_u = wrap_u;
    s.wrap_v = wrap_v;
    s.magnify = magnify;
    s.minify = minify;
    return s;
}

// What a part must get when its file states nothing about sampling: repeat on both axes, bilinear
// magnification, and blending between mip levels when minified.
const ModelSampler viewer_default =
    sampler(WRAP_REPEAT, WRAP_REPEAT, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR);

// Loads one small glTF per row and compares the whole sampler of its single part. Checking all
// four fields each time also proves that a member the file leaves out falls back to its own
// default, whatever the other members say.
TEST(GltfSampler, EveryValueAndEveryDefault) {
    struct Case {
        const char *texture; // members of the texture object
        const char *samplers;
        ModelSampler expected;
    };
    // Rows that give only minFilter still expect FILTER_BILINEAR for magnify, and rows that give
    // only wraps expect both default filters. The wrap rows use a different value on each axis, so
    // exchanging wrapS and wrapT would fail.
    const Case cases[] = {
        // No sampler, or one without members: as viewers draw.
        {"", "", viewer_default},
        {",\"sampler\":0", ",\"samplers\":[{}]", viewer_default},
        {",\"sampler\":0", ",\"samplers\":[{\"magFilter\":9728,\"minFilter\":9728}]",
         sampler(WRAP_REPEAT, WRAP_REPEAT, FILTER_NEAREST, FILTER_NEAREST)},
        {",\"sampler\":0", ",\"samplers\":[{\"magFilter\":9729,\"minFilter\":9729}]",
         sampler(WRAP_REPEAT, WRAP_REPEAT, FILTER_BILINEAR, FILTER_BILINEAR)},
        {",\"sampler\":0", ",\"samplers\":[{\"minFilter\":9984}]",
         sampler(WRAP_REPEAT, WRAP_REPEAT, FILTER_BILINEAR, FILTER_NEAREST_MIPMAP_NEAREST)},
        {",\"sampler\":0", ",\"samplers\":[{\"minFilter\":9985}]",
         sampler(WRAP_REPEAT, WRAP_REPEAT, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_NEAREST)},
        {",\"sampler\":0", ",\"samplers\":[{\"minFilter\":9986}]",
         sampler(WRAP_REPEAT, WRAP_REPEAT, FILTER_BILINEAR, FILTER_NEAREST_MIPMAP_LINEAR)},
        {",\"sampler\":0", ",\"samplers\":[{\"minFilter\":9987}]", viewer_default},
        {",\"sampler\":0", ",\"samplers\":[{\"wrapS\":33071,\"wrapT\":33648}]",
         sampler(WRAP_CLAMP, WRAP_MIRROR, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR)},
        {",\"sampler\":0", ",\"samplers\":[{\"wrapS\":33648,\"wrapT\":10497}]",
         sampler(WRAP_MIRROR, WRAP_REPEAT, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR)},
        // The second of two samplers.
        {",\"sampler\":1", ",\"samplers\":[{},{\"wrapT\":33071}]",
         sampler(WRAP_REPEAT, WRAP_CLAMP, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR)},
    };
    for (const Case &c : cases) {
        // The row's JSON is printed with a failure, which is the way to tell which case broke.
        SCOPED_TRACE(std::string(c.texture) + c.samplers);
        Model m;
        std::string error;
        ASSERT_TRUE(load_gltf(&m, "", c.texture, c.samplers, &error)) << error;
        EXPECT_TRUE(m.warnings.empty());
        // A fatal check, since parts[0] is read straight after it. It ends the whole test, so
        // later rows do not run once one row fails here.
        ASSERT_EQ(m.parts.size(), 1u);
        ASSERT_EQ(m.parts[0].texture, 0);
        EXPECT_EQ(m.parts[0].sampler, c.expected);
    }
}

// An integer outside the list for its member does not stop the load. The value 9984 is accepted as
// a minFilter in the table above but is unknown as a magFilter, so each member has to be checked
// against its own list.
TEST(GltfSampler, UnknownValuesAreWarningsAndTheDefault) {
    Model m;
    std::string error;
    ASSERT_TRUE(load_gltf(&m, "", ",\"sampler\":0",
                          ",\"samplers\":[{\"magFilter\":9984,\"minFilter\":1,\"wrapS\":-5,"
                          "\"wrapT\":33071}]",
                          &error))
        << error;
    // One warning for each of the three bad members, in the order magFilter, minFilter, wrapS. The
    // valid wrapT adds none.
    ASSERT_EQ(m.warnings.size(), 3u);
    EXPECT_EQ(m.warnings[0],
              "dir/m.gltf: samplers[0].magFilter 9984 is not a value this reads; taken as the "
              "default");
    EXPECT_EQ(
        m.warnings[1],
        "dir/m.gltf: samplers[0].minFilter 1 is not a value this reads; taken as the default");
    EXPECT_EQ(m.warnings[2],
              "dir/m.gltf: samplers[0].wrapS -5 is not a value this reads; taken as the default");
    // The valid wrapT of the same sampler still takes effect, giving clamp on v, while the three
    // unknown members fall back one by one.
    EXPECT_EQ(m.parts[0].sampler,
              sampler(WRAP_REPEAT, WRAP_CLAMP, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR));
}

TEST(GltfSampler, BadSamplersAreRefused) {
    struct Case {
        const char *texture, *extra, *error;
    };
    // These are errors rather than warnings because the value is not an integer at all, or the
    // reference leads nowhere. With one sampler the valid range is 0 to 0, so index 1 is refused;
    // with no list there is no range to state, hence the other message. The last row shows that a
    // malformed samplers member fails the load even when no texture refers to it.
    const Case cases[] = {
        {",\"sampler\":1", ",\"samplers\":[{}]",
         "dir/m.gltf: textures[0].sampler is not a whole number from 0 to 0"},
        {",\"sampler\":0", "", "dir/m.gltf: textures[0].sampler refers to an empty list"},
        {",\"sampler\":0", ",\"samplers\":[{\"wrapS\":\"REPEAT\"}]",
         "dir/m.gltf: samplers[0].wrapS is not a whole number from -2147483648 to 2147483647"},
        {",\"sampler\":0", ",\"samplers\":[{\"magFilter\":9728.5}]",
         "dir/m.gltf: samplers[0].magFilter is not a whole number from -2147483648 to "
         "2147483647"},
        {"", ",\"samplers\":{}", "dir/m.gltf: samplers is not an array"},
    };
    for (const Case &c : cases) {
        Model m;
        std::string error;
        EXPECT_FALSE(load_gltf(&m, "", c.texture, c.extra, &error)) << c.extra;
        EXPECT_EQ(error, c.error);
        // A refused load must leave no parts behind in the model.
        EXPECT_TRUE(m.parts.empty());
    }
}

// The transform in its stated order: c and s of the rotation in double, rounded to float, then
// u' = ((c * sx) * u + (s * sy) * v) + ox, v' = ((-s * sx) * u + (c * sy) * v) + oy.
TEST(GltfTextureTransform, AppliesOffsetRotationAndScaleToTheSetItNames) {
    // These repeat the numbers in the JSON below and must be changed together with them.
    const float ox = 0.25f, oy = -0.5f, rotation = 0.4f, sx = 2, sy = 1.5f;
    const std::string info = ",\"extensions\":{\"KHR_texture_transform\":{\"offset\":[0.25,-0.5],"
                             "\"rotation\":0.4,\"scale\":[2,1.5],\"texCoord\":1}}";
    Model m;
    std::string error;
    ASSERT_TRUE(
        load_gltf(&m, info, "", ",\"extensionsRequired\":[\"KHR_texture_transform\"]", &error))
        << error;
    // The comparisons below are exact, so the expected values have to round where the loader
    // rounds: the float angle is widened, its cosine taken in double, and the result cut back to
    // float. Calling a float cosine here could differ in the last bit.
    const float c = static_cast<float>(std::cos(static_cast<double>(rotation)));
    const float s = static_cast<float>(std::sin(static_cast<double>(rotation)));
    const float a = c * sx, b = s * sy, d = -s * sx, e = c * sy;
    ASSERT_EQ(m.vertices.size(), 3u);
    for (int i = 0; i < 3; i++) {
        const float u = uv1[i][0], v = uv1[i][1]; // texCoord 1 replaces the set
        // The grouping matters as much as the formula. Both products are summed before the offset
        // is added, and another order could round differently and fail an exact comparison.
        EXPECT_EQ(m.vertices[static_cast<size_t>(i)].uv.u, (a * u + b * v) + ox) << i;
        EXPECT_EQ(m.vertices[static_cast<size_t>(i)].uv.v, (d * u + e * v) + oy) << i;
    }
    // A worked corner: (0.25, 0.75) -> (0.25 * 2c + 0.75 * 1.5s + 0.25, -0.25 * 2s + ...).
    EXPECT_NEAR(m.vertices[0].uv.u, 0.5 * std::cos(0.4) + 1.125 * std::sin(0.4) + 0.25, 1e-6);
    // Here v comes to about -0.1947 + 1.0362 - 0.5 = 0.3415. This pair is worked out in double,
    // apart from the float steps above, so it needs a tolerance.
    EXPECT_NEAR(m.vertices[0].uv.v, -0.5 * std::sin(0.4) + 1.125 * std::cos(0.4) - 0.5, 1e-6);
}

// Covers which coordinate set wins: the transform's texCoord if it has one, else the
// textureInfo's, else set 0.
TEST(GltfTextureTransform, DefaultsAndTheTextureInfosOwnSet) {
    struct Case {
        const char *info;
        const float (*uv)[2];
        // One factor and one offset are enough because the rows change nothing but u's scale and
        // v's offset.
        float scale_u, offset_v;
    };
    const Case cases[] = {
        // An empty transform is the identity on the textureInfo's set.
        {",\"extensions\":{\"KHR_texture_transform\":{}}", uv0, 1, 0},
        {",\"texCoord\":1", uv1, 1, 0},
        {",\"texCoord\":1,\"extensions\":{\"KHR_texture_transform\":{\"scale\":[3,1]}}", uv1, 3, 0},
        {",\"texCoord\":1,\"extensions\":{\"KHR_texture_transform\":{\"texCoord\":0,"
         "\"offset\":[0,0.5]}}",
         uv0, 1, 0.5f},
        // Other extensions of the textureInfo are not read.
        {",\"extensions\":{\"EXT_other\":{\"scale\":[9,9]}}", uv0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info);
        Model m;
        std::string error;
        ASSERT_TRUE(load_gltf(&m, c.info, "", "", &error)) << error;
        for (size_t i = 0; i < 3; i++) {
            // Exact equality holds because a rotation of 0 has cosine 1 and sine 0, which adds no
            // rounding. For the row with scale 3 on uv1, the last corner's u is 2.5 * 3 = 7.5.
            EXPECT_EQ(m.vertices[i].uv.u, c.uv[i][0] * c.scale_u);
            EXPECT_EQ(m.vertices[i].uv.v, c.uv[i][1] + c.offset_v);
        }
    }
}

TEST(GltfTextureTransform, BadTransformsAndSetsAreRefusedOrWarned) {
    struct Case {
        const char *info, *extra, *error;
    };
    // The shared start of each message. The rows hold only the rest, beginning with the dot that
    // leads to the bad member.
    const char *base = "dir/m.gltf: materials[0].pbrMetallicRoughness.baseColorTexture";
    // The two large numbers fail at different widths: 1e39 fits a double but is beyond the largest
    // float, about 3.4e38, while 1e400 is too large even for a double. Both must be reported as
    // not finite instead of reaching the vertices as infinity.
    const Case cases[] = {
        {",\"extensions\":{\"KHR_texture_transform\":{\"rotation\":1e39}}", "",
         ".extensions.KHR_texture_transform.rotation is not a finite number"},
        {",\"extensions\":{\"KHR_texture_transform\":{\"offset\":[0,1e400]}}", "",
         ".extensions.KHR_texture_transform.offset[1] is not a finite number"},
        {",\"extensions\":{\"KHR_texture_transform\":{\"scale\":[1]}}", "",
         ".extensions.KHR_texture_transform.scale is not an array of 2 numbers"},
        {",\"extensions\":{\"KHR_texture_transform\":[]}", "",
         ".extensions.KHR_texture_transform is not an object"},
        {",\"extensions\":7", "", ".extensions is not an object"},
        {",\"texCoord\":-1", "", ".texCoord is not a whole number from 0 to 2147483647"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.info);
        Model m;
        std::string error;
        EXPECT_FALSE(load_gltf(&m, c.info, "", c.extra, &error));
        EXPECT_EQ(error, base + std::string(c.error));
    }
    // Another required extension is still refused, wherever it is listed.
    Model m;
    std::string error;
    // The supported extension stands first in the list, so a check that stopped at the first name
    // it knows would miss the second.
    EXPECT_FALSE(load_gltf(
        &m, "", "", ",\"extensionsRequired\":[\"KHR_texture_transform\",\"EXT_meshopt\"]", &error));
    EXPECT_EQ(error, "dir/m.gltf: requires the extension 'EXT_meshopt', which is not read");
    // A set the primitive lacks: a warning, once however many nodes draw it, and the part
    // untextured.
    ASSERT_TRUE(load_gltf(&m, ",\"texCoord\":5", "", "", &error,
                          "[{\"mesh\":0},{\"mesh\":0},{\"mesh\":0}]"))
        << error;
    // Three nodes drawing a three-corner mesh give 9 indices: the geometry is kept for each node,
    // although its texture is dropped.
    EXPECT_EQ(m.indices.size(), 9u);
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0], "dir/m.gltf: meshes[0].primitives[0] has no TEXCOORD_5 for its "
                             "texture; drawn untextured");
    // A texture index of -1 marks a part drawn without a texture.
    EXPECT_EQ(m.parts[0].texture, -1);
}

// An OBJ of one triangle with corner coordinates (0, 0), (1, 0) and (0.5, 2) under the material
// whose map_Kd line is map.
bool load_obj(Model *m, const std::string &map, std::string *error) {
    TableFiles table = texture_files();
    table.files["dir/m.mtl"] = "newmtl a\n" + map + "\n";
    const std::string obj =
        "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0.5 2\nusemtl a\n"
        "f 1/1 2/2 3/3\n";
    const ModelFiles files = {TableFiles::read, &table};
    return model_load_obj(m, "dir/m.obj", reinterpret_cast<const unsigned char *>(obj.data()),
                          obj.size(), &files, error);
}

// Each row gives one map_Kd line with the wrap, scale and offset it must lead to. The options have
// to be taken off the line correctly even when they are skipped, since whatever is left over is
// read as the file name.
TEST(MtlMapOptions, ClampOffsetScaleAndTheOptionsSkipped) {
    struct Case {
        const char *map;
        int wrap;
        float su, sv, ou, ov;
        const char *warning; // the one expected, or null
    };
    // Missing trailing values keep their defaults: "-o 0.5" moves only u, and "-s 2" leaves v's
    // scale at 1. A third value is accepted but has no effect on these two-dimensional
    // coordinates. In "-s t.png" the name is not a number, so the option is skipped and t.png is
    // still loaded as the file.
    const Case cases[] = {
        {"map_Kd t.png", WRAP_REPEAT, 1, 1, 0, 0, nullptr},
        {"map_Kd -clamp on t.png", WRAP_CLAMP, 1, 1, 0, 0, nullptr},
        {"map_Kd -clamp off t.png", WRAP_REPEAT, 1, 1, 0, 0, nullptr},
        {"map_Kd -o 0.5 t.png", WRAP_REPEAT, 1, 1, 0.5f, 0, nullptr},
        {"map_Kd -o 0.5 0.25 0 -s 2 t.png", WRAP_REPEAT, 2, 1, 0.5f, 0.25f, nullptr},
        {"map_Kd -s 2 3 1 -clamp on -o -1 2 t.png", WRAP_CLAMP, 2, 3, -1, 2, nullptr},
        // Options known but not used, with their values.
        {"map_Kd -blendu off -blendv on -bm 0.5 -boost 2 -cc on -mm 0 1 -t 0.1 0.1 -texres 256 "
         "-imfchan l -s 4 4 t.png",
         WRAP_REPEAT, 4, 4, 0, 0, nullptr},
        // Unknown options and values: warnings, and skipped.
        {"map_Kd -fancy 1 2 -s 2 2 t.png", WRAP_REPEAT, 2, 2, 0, 0,
         "dir/m.mtl: line 2: map_Kd option '-fancy' is not known; skipped"},
        {"map_Kd -clamp yes t.png", WRAP_REPEAT, 1, 1, 0, 0,
         "dir/m.mtl: line 2: map_Kd option -clamp has 'yes'; skipped"},
        {"map_Kd -s t.png", WRAP_REPEAT, 1, 1, 0, 0,
         "dir/m.mtl: line 2: map_Kd option -s has too few values; skipped"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.map);
        Model m;
        std::string error;
        ASSERT_TRUE(load_obj(&m, c.map, &error)) << error;
        if (c.warning) {
            // Checked fatally before warnings[0] is read; the exact count follows below, where
            // rows without a warning must have none.
            ASSERT_GE(m.warnings.size(), 1u);
            EXPECT_EQ(m.warnings[0], c.warning);
        }
        EXPECT_EQ(m.warnings.size(), c.warning ? 1u : 0u);
        ASSERT_EQ(m.parts[0].texture, 0);
        // One -clamp option governs both axes, so the same wrap is expected for u and v, and the
        // filters stay at their defaults.
        EXPECT_EQ(m.parts[0].sampler,
                  sampler(c.wrap, c.wrap, FILTER_BILINEAR, FILTER_BILINEAR_MIPMAP_LINEAR));
        const float vt[3][2] = {{0, 0}, {1, 0}, {0.5f, 2}};
        for (size_t i = 0; i < 3; i++) {
            EXPECT_EQ(m.vertices[i].uv.u, vt[i][0] * c.su + c.ou);
            // The flip of v comes after scale and offset, not before. In the row with "-s 2 3 1"
            // and "-o -1 2", the last corner (0.5, 2) gives u = 0.5 * 2 - 1 = 0 and v = 1 - (2 * 3
            // + 2) = -7.
            EXPECT_EQ(m.vertices[i].uv.v, 1.0f - (vt[i][1] * c.sv + c.ov));
        }
    }
}

// After the options and their numbers, the rest of the line is one name, spaces included.
// Splitting at the space would ask for a different file and change the warning.
TEST(MtlMapOptions, TheFileNameMayHoldSpaces) {
    Model m;
    std::string error;
    ASSERT_TRUE(load_obj(&m, "map_Kd -clamp on -s 2 2 my tex.png", &error)) << error;
    ASSERT_EQ(m.warnings.size(), 1u); // the table has no such file: the name is the rest
    EXPECT_EQ(m.warnings[0], "dir/my tex.png: no such file; drawn untextured");
}

// Parts of one texture under two samplers stay apart, and a frame leaves the device's sampler as
// it found it.
TEST(ModelFrameSampler, PartsBySamplerAndTheDeviceLeftAsFound) {
    Model m;
    std::string error;
    TableFiles table = texture_files();
    // Both materials name the same picture and differ only in -clamp, so the sampler alone has to
    // keep their parts from being merged.
    table.files["dir/m.mtl"] = "newmtl a\nmap_Kd -clamp on t.png\nnewmtl b\nmap_Kd t.png\n";
    const std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                            "usemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 3/3 2/2\n";
    const ModelFiles files = {TableFiles::read, &table};
    ASSERT_TRUE(model_load_obj(&m, "dir/m.obj", reinterpret_cast<const unsigned char *>(obj.data()),
                               obj.size(), &files, &error))
        << error;
    // The picture is stored once although two materials use it; only the parts are doubled.
    ASSERT_EQ(m.textures.size(), 1u);
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0].sampler.wrap_u, WRAP_CLAMP);
    EXPECT_EQ(m.parts[1].sampler.wrap_u, WRAP_REPEAT);

    Device device;
    device_init(&device, 64, 48, nullptr);
    // Mirroring in u is used by neither part, so a frame that failed to restore the wrap would be
    // noticed.
    ASSERT_TRUE(device_set_wrap(&device, WRAP_MIRROR, WRAP_CLAMP));
    ASSERT_TRUE(device_set_filter(&device, FILTER_BILINEAR, FILTER_NEAREST_MIPMAP_NEAREST));
    // The default texture's chain, made for that filter; a frame makes no other.
    const uint32_t *chain = device.tex_chain;
    // Kept along with the pointer, so that a chain rebuilt at the same address but with another
    // size would also be caught.
    const size_t chain_texels = device.tex_chain_texels;
    ModelFrame frame;
    model_frame_init(&frame, &m);
    // The three passes share one device and one frame with no reset between them, so state left
    // behind by one filter setting would carry into the next pass and fail its checks.
    for (int filter : {MODEL_FILTER_FILE, MODEL_FILTER_NEAREST, MODEL_FILTER_TRILINEAR}) {
        ModelView view;
        view.filter = filter;
        EXPECT_EQ(model_render_frame(&device, &frame, MODE_TEXTURE, &view), MESH_OK);
        EXPECT_EQ(device.wrap_u, WRAP_MIRROR);
        EXPECT_EQ(device.wrap_v, WRAP_CLAMP);
        EXPECT_EQ(device.magnify, FILTER_BILINEAR);
        EXPECT_EQ(device.minify, FILTER_NEAREST_MIPMAP_NEAREST);
        EXPECT_EQ(device.mode, MODE_TEXTURE);
        // The model's own chain is bound; the device made none.
        EXPECT_TRUE(device.tex_levels_given);
        EXPECT_EQ(device.tex_level_count, 4); // 8 x 8 down to 1 x 1
        // The chain's storage begins with level 1, the 4 x 4 picture; the full-size level 0 is not
        // at its start.
        EXPECT_EQ(device.tex_levels[1].texels, m.textures[0].chain.data());
        EXPECT_EQ(device.tex_chain, chain);
        EXPECT_EQ(device.tex_chain_texels, chain_texels);
    }
    device_release(&device);
}

} // namespace
