// Skins and morph targets at rest: vertices placed by their joints (the skinned node's own matrix
// ignored), in every accessor type the joints and weights may have, weights used as given;
// morph targets at the mesh's weights or the node's; animations not played; and a table of
// malformed skins and morphs with what each says.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/model.h"
#include "table_files.h"

using namespace orrelin;

namespace {

// The accessors of a test document, each with a buffer view of its own in one buffer, b.bin.
struct Doc {
    std::string bin, views, accessors;
    int count = 0;

    int add(const std::string &bytes, int component, int elements, const char *type,
            const std::string &extra = "") {
        const std::string sep = count ? "," : "";
        views += sep + "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size()) +
                 ",\"byteLength\":" + std::to_string(bytes.size()) + "}";
        accessors += sep + "{\"bufferView\":" + std::to_string(count) +
                     ",\"componentType\":" + std::to_string(component) +
                     ",\"count\":" + std::to_string(elements) + ",\"type\":\"" + type + "\"" +
                     extra + "}";
        bin += bytes;
        while (bin.size() % 4) bin.push_back('\0');
        return count++;
    }
    int floats(std::initializer_list<float> values, int elements, const char *type) {
        std::string bytes;
        put_floats(&bytes, values);
        return add(bytes, 5126, elements, type);
    }
    // Unsigned integers of size bytes each (1 or 2), little-endian.
    int integers(std::initializer_list<int> values, int size, int elements, const char *type,
                 bool normalized = false) {
        std::string bytes;
        for (int v : values)
            for (int k = 0; k < size; k++) bytes.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
        return add(bytes, size == 1 ? 5121 : 5123, elements, type,
                   normalized ? ",\"normalized\":true" : "");
    }
};

bool load(const Doc &doc, const std::string &members, Model *m, std::string *error) {
    TableFiles table;
    table.files["dir/b.bin"] = doc.bin;
    const std::string json = "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"uri\":\"b.bin\","
                             "\"byteLength\":" +
                             std::to_string(doc.bin.size()) + "}],\"bufferViews\":[" + doc.views +
                             "],\"accessors\":[" + doc.accessors + "]," + members + "}";
    const ModelFiles files = {TableFiles::read, &table};
    return model_load_gltf(m, "dir/m.gltf", reinterpret_cast<const unsigned char *>(json.data()),
                           json.size(), &files, error);
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float identity_then_left[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,
                                      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};

// The accessors every case below draws on, at fixed indices.
enum {
    POSITIONS,         // (0, 0, 0), (1, 0, 0), (0, 1, 0)
    NORMALS,           // (0, 0, 1) each
    JOINTS,            // unsigned bytes: joints 0 and 1
    HALVES,            // weights 0.5 and 0.5
    BIND,              // the inverse bind matrices: the identity, a move by -1 along x
    ONE_BIND,          // only the first of them
    NAN_BIND,          // the second with a NaN
    JOINT_PAST,        // joints 0 and 2 of a skin of two
    BYTE_WEIGHTS,      // unsigned bytes, not normalized
    NAN_WEIGHTS,       // a NaN weight
    NEGATIVE_WEIGHTS,  // a weight of -0.5
    FLOAT_JOINTS,      // joints as floats
    TWO_JOINTS,        // joints of two vertices
    UP,                // a delta of (0, 0, 1) each
    RIGHT,             // (1, 0, 0) each
    NAN_DELTA,         // the second vertex's delta NaN
    TWO_DELTAS,        // deltas of two vertices
    VEC4_BIND,         // inverse bind matrices as VEC4
    TURN_NORMALS,      // a normal delta of (1, 0, -1) each
    BYTE_NORMAL_DELTA, // a normal delta of signed bytes, not normalized
};

Doc test_doc() {
    Doc d;
    d.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, "VEC3");
    d.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3, "VEC3");
    d.integers({0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, 1, 3, "VEC4");
    d.floats({0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0}, 3, "VEC4");
    std::string bind;
    for (float f : identity_then_left) put_floats(&bind, {f});
    d.add(bind, 5126, 2, "MAT4");
    d.add(bind.substr(0, 64), 5126, 1, "MAT4");
    std::string nan_bind = bind;
    std::memcpy(&nan_bind[64 + 20], &nan, 4);
    d.add(nan_bind, 5126, 2, "MAT4");
    d.integers({0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, 1, 3, "VEC4");
    d.integers({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 1, 3, "VEC4");
    d.floats({1, 0, 0, 0, nan, 0, 0, 0, 1, 0, 0, 0}, 3, "VEC4");
    d.floats({1, 0, 0, 0, 1.5f, -0.5f, 0, 0, 1, 0, 0, 0}, 3, "VEC4");
    d.floats({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, "VEC4");
    d.integers({0, 1, 0, 0, 0, 1, 0, 0}, 1, 2, "VEC4");
    d.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, 3, "VEC3");
    d.floats({1, 0, 0, 1, 0, 0, 1, 0, 0}, 3, "VEC3");
    d.floats({0, 0, 1, 0, nan, 1, 0, 0, 1}, 3, "VEC3");
    d.floats({0, 0, 1, 0, 0, 1}, 2, "VEC3");
    d.add(bind, 5126, 8, "VEC4");
    d.floats({1, 0, -1, 1, 0, -1, 1, 0, -1}, 3, "VEC3");
    d.add(std::string(12, '\1'), 5120, 3, "VEC3");
    return d;
}

// A skinned triangle: node 0 draws it, moved far along x (which its skin ignores); node 1, the
// first joint, stands 5 along z, and node 2, the second, 1 along x from it and scaled by 2.
struct Skinned {
    std::string attributes = "\"JOINTS_0\":2,\"WEIGHTS_0\":3";
    std::string skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":4}]";
    std::string nodes = "[{\"mesh\":0,\"skin\":0,\"translation\":[100,0,0]},"
                        "{\"translation\":[0,0,5],\"children\":[2]},"
                        "{\"translation\":[1,0,0],\"scale\":[2,2,2]}]";
    std::string rest = "";
};

std::string members(const Skinned &s) {
    return "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1" +
           (s.attributes.empty() ? "" : "," + s.attributes) + "}}]}],\"skins\":" + s.skins +
           ",\"nodes\":" + s.nodes + s.rest;
}

// A triangle of two morph targets, up and right, drawn by node 0 at the mesh's weights and by
// node 1, moved 10 along y, at its own.
struct Morphed {
    std::string targets = "[{\"POSITION\":13},{\"POSITION\":14}]";
    std::string mesh_weights = "[0.5,0]";
    std::string node_weights = "[0.25,2]";
    std::string rest = "";
};

std::string members(const Morphed &s) {
    return "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0,\"NORMAL\":1},"
           "\"targets\":" +
           s.targets + "}]" + (s.mesh_weights.empty() ? "" : ",\"weights\":" + s.mesh_weights) +
           "}],\"nodes\":[{\"mesh\":0},{\"mesh\":0,\"translation\":[0,10,0]" +
           (s.node_weights.empty() ? "" : ",\"weights\":" + s.node_weights) + "}]" + s.rest;
}

void expect_positions(const Model &m, const std::vector<Vec4> &expected) {
    ASSERT_EQ(m.vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.vertices[i].pos.x, expected[i].x);
        EXPECT_EQ(m.vertices[i].pos.y, expected[i].y);
        EXPECT_EQ(m.vertices[i].pos.z, expected[i].z);
    }
}

TEST(ModelSkin, VerticesArePlacedByTheirJointsNotTheirNode) {
    // Joint 0's matrix moves by (0, 0, 5); joint 1's moves by -1 along x, scales by 2, then moves
    // by (1, 0, 5). Each vertex is halfway between where the two put it.
    const Doc doc = test_doc();
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(Skinned{}), &m, &error)) << error;
    expect_positions(m, {{-0.5f, 0, 5, 1}, {1, 0, 5, 1}, {-0.5f, 1.5f, 5, 1}});
    for (const Vec4 &n : m.normals) {
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 1.0f);
    }
}

TEST(ModelSkin, EveryTypeOfJointsAndWeightsPlacesAlike) {
    // Every vertex wholly on joint 1, whatever the types; and weights that sum to a half are used
    // as given, which moves each vertex halfway to the origin.
    struct Case {
        std::initializer_list<int> joints;
        int joint_size;
        std::initializer_list<int> weights; // empty: floats of (0, 1, 0, 0) each
        int weight_size;
    };
    const std::vector<Vec4> on_second = {{-1, 0, 5, 1}, {1, 0, 5, 1}, {-1, 2, 5, 1}};
    const Case cases[] = {
        {{0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, 1, {}, 0},
        {{0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, 2, {}, 0},
        {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}, 1},
        {{0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0},
         1,
         {0, 65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 0, 0},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.joint_size * 10 + c.weight_size);
        Doc doc = test_doc();
        const int joints = doc.integers(c.joints, c.joint_size, 3, "VEC4");
        const int weights = c.weight_size
                                ? doc.integers(c.weights, c.weight_size, 3, "VEC4", true)
                                : doc.floats({0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}, 3, "VEC4");
        Skinned s;
        s.attributes =
            "\"JOINTS_0\":" + std::to_string(joints) + ",\"WEIGHTS_0\":" + std::to_string(weights);
        Model m;
        std::string error;
        ASSERT_TRUE(load(doc, members(s), &m, &error)) << error;
        expect_positions(m, on_second);
    }
    Doc doc = test_doc();
    const int quarters =
        doc.floats({0.25f, 0.25f, 0, 0, 0.25f, 0.25f, 0, 0, 0.25f, 0.25f, 0, 0}, 3, "VEC4");
    Skinned s;
    s.attributes = "\"JOINTS_0\":2,\"WEIGHTS_0\":" + std::to_string(quarters);
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(s), &m, &error)) << error;
    expect_positions(m, {{-0.25f, 0, 2.5f, 1}, {0.5f, 0, 2.5f, 1}, {-0.25f, 0.75f, 2.5f, 1}});
}

TEST(ModelSkin, WithoutInverseBindMatricesEachJointPlacesAsItsNode) {
    Skinned s;
    s.skins = "[{\"joints\":[1,2]}]";
    const Doc doc = test_doc();
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(s), &m, &error)) << error;
    // Joint 1 alone would put (1, 0, 0) at (3, 0, 5); halved with joint 0's (1, 0, 5).
    expect_positions(m, {{0.5f, 0, 5, 1}, {2, 0, 5, 1}, {0.5f, 1.5f, 5, 1}});
}

TEST(ModelSkin, AFileWithAnimationsLoadsAtRest) {
    Doc doc = test_doc();
    const int times = doc.floats({0, 1}, 2, "SCALAR");
    const int turns = doc.floats({0, 0, 0, 1, 0, 0, 1, 0}, 2, "VEC4");
    Skinned s;
    s.rest = ",\"animations\":[{\"channels\":[{\"sampler\":0,\"target\":{\"node\":2,\"path\":"
             "\"rotation\"}}],\"samplers\":[{\"input\":" +
             std::to_string(times) + ",\"output\":" + std::to_string(turns) + "}]}]";
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(s), &m, &error)) << error;
    expect_positions(m, {{-0.5f, 0, 5, 1}, {1, 0, 5, 1}, {-0.5f, 1.5f, 5, 1}});
    EXPECT_TRUE(m.warnings.empty());
}

TEST(ModelMorph, TargetsMoveAtTheNodesWeightsElseTheMeshs) {
    const Doc doc = test_doc();
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(Morphed{}), &m, &error)) << error;
    // Node 0: half of up. Node 1: a quarter of up and twice right, then moved 10 along y.
    expect_positions(m, {{0, 0, 0.5f, 1},
                         {1, 0, 0.5f, 1},
                         {0, 1, 0.5f, 1},
                         {2, 10, 0.25f, 1},
                         {3, 10, 0.25f, 1},
                         {2, 11, 0.25f, 1}});
    // No weights at all: every weight 0, the triangle as its positions are.
    Morphed none;
    none.mesh_weights = none.node_weights = "";
    ASSERT_TRUE(load(doc, members(none), &m, &error)) << error;
    expect_positions(
        m, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 10, 0, 1}, {1, 10, 0, 1}, {0, 11, 0, 1}});
}

TEST(ModelMorph, NormalsMoveWithTheirTargetsAndAreRenormalized) {
    Morphed s;
    s.targets = "[{\"NORMAL\":18},{\"POSITION\":14}]";
    s.mesh_weights = "[1,0]";
    s.node_weights = "";
    const Doc doc = test_doc();
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(s), &m, &error)) << error;
    for (const Vec4 &n : m.normals) {
        EXPECT_EQ(n.x, 1.0f);
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
    }
}

TEST(ModelMorph, ATargetOfWeightZeroIsNotRead) {
    // A sparse accessor is refused where it is read; at weight 0 it is not.
    Doc doc = test_doc();
    const int sparse =
        doc.add(std::string(36, '\0'), 5126, 3, "VEC3",
                ",\"sparse\":{\"count\":1,\"indices\":{\"bufferView\":0,\"componentType\":5121},"
                "\"values\":{\"bufferView\":0}}");
    Morphed s;
    s.targets = "[{\"POSITION\":13},{\"POSITION\":" + std::to_string(sparse) + "}]";
    s.node_weights = "[0.5,0]";
    Model m;
    std::string error;
    ASSERT_TRUE(load(doc, members(s), &m, &error)) << error;
    s.node_weights = "[0.5,1]";
    EXPECT_FALSE(load(doc, members(s), &m, &error));
    EXPECT_NE(error.find("(meshes[0].primitives[0].targets[1].POSITION) is sparse: not supported"),
              std::string::npos)
        << error;
}

TEST(ModelSkin, MalformedSkinsAndMorphsSayWhatIsWrong) {
    struct Case {
        std::string members;
        const char *says;
    };
    auto skin = [](Skinned s) { return members(s); };
    auto morph = [](Morphed s) { return members(s); };
    const Case cases[] = {
        {skin({.skins = "[{\"inverseBindMatrices\":4}]"}), "skins[0].joints is missing"},
        {skin({.skins = "[{\"joints\":[]}]"}), "skins[0].joints is empty"},
        {skin({.skins = "[{\"joints\":[1,7]}]"}), "skins[0].joints[1] is not the index of a node"},
        {skin({.skins = "[{\"joints\":[1,\"hip\"]}]"}),
         "skins[0].joints[1] is not the index of a node"},
        {skin({.skins = "{}"}), "skins is not an array"},
        {skin({.nodes = "[{\"mesh\":0,\"skin\":1},{},{}]"}),
         "nodes[0].skin is not a whole number from 0 to 0"},
        {skin({.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":5}]"}),
         "skins[0].inverseBindMatrices has 1 matrices, fewer than its 2 joints"},
        {skin({.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":6}]"}),
         "skins[0].inverseBindMatrices 1 is not finite"},
        {skin({.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":17}]"}),
         "(inverseBindMatrices) has componentType 5126 and type 'VEC4', which "
         "inverseBindMatrices cannot have"},
        {skin({.skins = "[{\"joints\":[1,2],\"inverseBindMatrices\":2}]"}),
         "(inverseBindMatrices) has componentType 5121 and type 'VEC4'"},
        {skin({.rest = ",\"scene\":0,\"scenes\":[{\"nodes\":[0]}]"}),
         "skins[0].joints[0] is nodes[1], which no root of the scene reaches"},
        {skin({.attributes = "\"JOINTS_0\":7,\"WEIGHTS_0\":3"}),
         "meshes[0].primitives[0]: JOINTS_0 0 names joint 2 of a skin of 2"},
        {skin({.attributes = "\"JOINTS_0\":2,\"WEIGHTS_0\":8"}),
         "WEIGHTS_0 holds unsigned bytes without \"normalized\": true"},
        {skin({.attributes = "\"JOINTS_0\":2,\"WEIGHTS_0\":9"}),
         "meshes[0].primitives[0]: WEIGHTS_0 1 is not a finite number at least 0"},
        {skin({.attributes = "\"JOINTS_0\":2,\"WEIGHTS_0\":10"}),
         "meshes[0].primitives[0]: WEIGHTS_0 1 is not a finite number at least 0"},
        {skin({.attributes = "\"JOINTS_0\":11,\"WEIGHTS_0\":3"}),
         "(JOINTS_0) has componentType 5126 and type 'VEC4', which JOINTS_0 cannot have"},
        {skin({.attributes = "\"JOINTS_0\":12,\"WEIGHTS_0\":3"}),
         "meshes[0].primitives[0].attributes: JOINTS_0 has 2 elements, POSITION 3"},
        {skin({.attributes = "\"WEIGHTS_0\":3"}),
         "meshes[0].primitives[0].attributes has no JOINTS_0 for its node's skin"},
        {skin({.attributes = ""}),
         "meshes[0].primitives[0].attributes has no JOINTS_0 for its node's skin"},
        {morph({.mesh_weights = "[1]", .node_weights = ""}),
         "meshes[0].primitives[0] has 2 morph targets and 1 weights"},
        {morph({.node_weights = "[1,2,3]"}),
         "meshes[0].primitives[0] has 2 morph targets and 3 weights"},
        {morph({.targets = "[]", .node_weights = ""}),
         "meshes[0].primitives[0] has 0 morph targets and 2 weights"},
        {morph({.node_weights = "{}"}), "nodes[1].weights is not an array of numbers"},
        {morph({.mesh_weights = "[0,1e999]"}), "meshes[0].weights[1] is not a finite number"},
        {morph({.node_weights = "[0,\"full\"]"}), "nodes[1].weights[1] is not a finite number"},
        {morph({.targets = "{}"}), "meshes[0].primitives[0].targets is not an array"},
        {morph({.targets = "[{\"POSITION\":13},3]"}),
         "meshes[0].primitives[0].targets[1] is not an object"},
        {morph({.targets = "[{\"POSITION\":16},{\"POSITION\":14}]"}),
         "meshes[0].primitives[0].targets[0].POSITION has 2 elements, POSITION 3"},
        {morph({.targets = "[{\"POSITION\":15},{\"POSITION\":14}]"}),
         "meshes[0].primitives[0].targets[0].POSITION 1 is not finite"},
        {morph({.targets = "[{\"POSITION\":99},{\"POSITION\":14}]"}),
         "meshes[0].primitives[0].targets[0].POSITION is not a whole number from 0 to"},
        {morph({.targets = "[{\"NORMAL\":19},{\"POSITION\":14}]"}),
         "meshes[0].primitives[0].targets[0].NORMAL holds bytes without \"normalized\": true"},
    };
    const Doc doc = test_doc();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.members);
        Model m;
        std::string error;
        EXPECT_FALSE(load(doc, c.members, &m, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(error.rfind("dir/m.gltf: ", 0), 0u) << error;
        EXPECT_TRUE(m.parts.empty());
    }
}

} // namespace
