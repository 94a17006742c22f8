#pragma once

// What the glTF loader's files share: the document being loaded and its checked reads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "math/mat4.h"
#include "model/json.h"
#include "model/model.h"
#include "model/model_build.h"
#include "model/model_sources.h"

namespace orrelin {

enum : int {
    GLTF_BYTE = 5120,
    GLTF_UNSIGNED_BYTE = 5121,
    GLTF_SHORT = 5122,
    GLTF_UNSIGNED_SHORT = 5123,
    GLTF_UNSIGNED_INT = 5125,
    GLTF_FLOAT = 5126,
};

// An accessor checked against its buffer: element i, component c is at
// data + i * stride + c * component_size.
struct GltfAccessor {
    const unsigned char *data = nullptr; // null: every value is zero
    size_t stride = 0;
    int count = 0;
    int components = 0;
    int component_type = 0;
    bool normalized = false;
};

struct GltfMaterial {
    Color colour = {1, 1, 1};
    // glTF's default material: one face drawn, lit in linear light, opaque.
    ModelMaterial material = {.double_sided = false, .linear = true};
    int texture = -1;  // the model's texture, or -1
    int tex_coord = 0; // TEXCOORD_n of the base colour texture
    ModelSampler sampler;
    // KHR_texture_transform, when given: u' = (m[0] * u + m[1] * v) + offset[0],
    // v' = (m[2] * u + m[3] * v) + offset[1].
    bool transformed = false;
    float m[4] = {1, 0, 0, 1};
    float offset[2] = {0, 0};
};

// The coordinates (u, v) under material's texture transform, in this order of operations.
inline TexCoord gltf_transform_uv(const GltfMaterial *material, float u, float v) {
    if (!material->transformed) return {u, v};
    const float *m = material->m;
    return {(m[0] * u + m[1] * v) + material->offset[0],
            (m[2] * u + m[3] * v) + material->offset[1]};
}

// A skin, read on first use: each joint's matrix, its inverse bind matrix then the world matrix
// of its node (row vectors: the inverse bind matrix applied first).
struct GltfSkin {
    bool read = false;
    std::vector<int> joints; // node indices, in the skin's order
    std::vector<Mat4> matrices;
};

// How one instance of a mesh is posed: its skin (null: placed by its node's world matrix) and the
// morph weights its node or mesh gives (count -1: none given, every weight 0).
struct GltfPose {
    const GltfSkin *skin = nullptr;
    const float *weights = nullptr;
    int weight_count = -1;
};

struct GltfBytes {
    const unsigned char *data = nullptr;
    size_t size = 0;
    bool read = false;
};

struct Gltf {
    Model *model = nullptr;
    std::string name;
    std::string folder;
    std::string *error = nullptr;
    ModelSources sources;
    JsonDocument doc;
    const unsigned char *bin = nullptr; // a .glb's BIN chunk
    size_t bin_size = 0;
    bool binary = false;

    std::vector<int> nodes, meshes, accessors, views, buffers, materials, textures, images,
        samplers, skins;
    std::vector<GltfBytes> buffer_data;               // each buffer's bytes, once read
    std::vector<std::vector<unsigned char>> embedded; // those of data: URIs
    std::vector<GltfMaterial> material_info;
    std::vector<ModelLight> lights;              // the document's, before any node places them
    std::set<std::string> untextured_primitives; // warned of: a texture without its coordinates
    long long primitives_drawn = 0;
    std::vector<GltfSkin> skin_info;
    std::vector<int> joint_slot;      // per node: where joint_world keeps its matrix, or -1
    std::vector<Mat4> joint_world;    // the world matrices of the nodes that are joints
    std::vector<char> joint_placed;   // whether the walk has reached each of them
    std::vector<float> morph_weights; // the weights of the mesh instance being drawn
    long long morph_walked = 0;       // weights read and targets visited, for every instance
    ModelBuilder builder;

    bool fail(const std::string &what) {
        *error = name + ": " + what;
        return false;
    }
    const JsonValue &at(int v) const { return doc.values[static_cast<size_t>(v)]; }
};

// Document reads (gltf_json.cpp). Each fails through g->fail with a message naming the member
// by where ("meshes[2]") and key.
std::string gltf_indexed(const char *array, size_t i);
inline bool gltf_finite(float f) {
    return f - f == 0.0f;
}
// The elements of an array member, which must be an array of objects when present.
bool gltf_objects(Gltf *g, int parent, const char *key, const std::string &where,
                  std::vector<int> *out);
// An integer member within lo..hi; *out keeps its value when the member is absent and not
// required.
bool gltf_int(Gltf *g, int object, const char *key, const std::string &where, long long lo,
              long long hi, bool required, long long *out);
// An index into a list of count entries.
bool gltf_index(Gltf *g, int object, const char *key, const std::string &where, size_t count,
                bool required, int *out);
bool gltf_number(Gltf *g, int v, const std::string &what, float *out);
// An array member of exactly n numbers into out; absent leaves out alone.
bool gltf_floats(Gltf *g, int object, const char *key, const std::string &where, int n, float *out);
bool gltf_string(Gltf *g, int object, const char *key, const std::string &where,
                 const std::string **out);
// The members of a JSON array of node indices (a scene's nodes, a node's children).
bool gltf_node_list(Gltf *g, int list, const std::string &what, std::vector<int> *out);

// Buffers and accessors (gltf_accessor.cpp).
// Buffer view i: its first byte, its length and its stride (0 when not given).
bool gltf_view_bytes(Gltf *g, int i, const unsigned char **data, size_t *length, size_t *stride);
// Accessor i, checked against its view. what names its use in messages ("POSITION"); the
// component types and counts it may have are listed by the caller.
bool gltf_accessor(Gltf *g, int i, const std::string &what, std::initializer_list<int> types,
                   std::initializer_list<int> component_counts, long long max_count,
                   GltfAccessor *out);
// The bytes an accessor's elements span, as if in the file: what walking it costs.
unsigned long long gltf_accessor_bytes(const GltfAccessor *a);
// The element reads, inline: every vertex of every instance goes through them.
// The bytes of one component of a component type (0 for an unknown type).
inline int gltf_component_size(int type) {
    switch (type) {
    case GLTF_BYTE:
    case GLTF_UNSIGNED_BYTE:
        return 1;
    case GLTF_SHORT:
    case GLTF_UNSIGNED_SHORT:
        return 2;
    case GLTF_UNSIGNED_INT:
    case GLTF_FLOAT:
        return 4;
    default:
        return 0;
    }
}

inline uint32_t gltf_read_le(const unsigned char *p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; k--) v = v << 8 | p[k];
    return v;
}

// Component c of element i as a float: floats as stored, normalized integers scaled to 0..1 (or
// -1..1) by one division, other integers converted.
inline float gltf_read_float(const GltfAccessor *a, int i, int c) {
    if (!a->data) return 0.0f;
    const int size = gltf_component_size(a->component_type);
    const unsigned char *p =
        a->data + a->stride * static_cast<size_t>(i) + static_cast<size_t>(c * size);
    const uint32_t raw = gltf_read_le(p, size);
    switch (a->component_type) {
    case GLTF_FLOAT: {
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    case GLTF_UNSIGNED_BYTE:
        return a->normalized ? static_cast<float>(raw) / 255.0f : static_cast<float>(raw);
    case GLTF_UNSIGNED_SHORT:
        return a->normalized ? static_cast<float>(raw) / 65535.0f : static_cast<float>(raw);
    case GLTF_BYTE: {
        const float v = static_cast<float>(static_cast<int8_t>(raw));
        if (!a->normalized) return v;
        const float f = v / 127.0f;
        return f < -1.0f ? -1.0f : f;
    }
    case GLTF_SHORT: {
        const float v = static_cast<float>(static_cast<int16_t>(raw));
        if (!a->normalized) return v;
        const float f = v / 32767.0f;
        return f < -1.0f ? -1.0f : f;
    }
    default:
        return static_cast<float>(raw);
    }
}

inline uint32_t gltf_read_index(const GltfAccessor *a, int i) {
    if (!a->data) return 0;
    const int size = gltf_component_size(a->component_type);
    return gltf_read_le(a->data + a->stride * static_cast<size_t>(i), size);
}

// Materials and their textures (gltf_material.cpp): material i, read once.
bool gltf_material(Gltf *g, int i, const GltfMaterial **out);

// The lights of KHR_lights_punctual (gltf_light.cpp): the document's list, checked, read once
// before the nodes are walked; then, for a node, the light it places, added to the model.
bool gltf_lights(Gltf *g);
bool gltf_node_light(Gltf *g, int node, const std::string &where, const Mat4 *world);

// Skins (gltf_skin.cpp). gltf_skin_joints reads every skin's joint list before the nodes are
// walked, marking the nodes whose world matrices the skins need; gltf_skin gives skin i with its
// joint matrices, made once, after the walk has placed its joints.
bool gltf_skin_joints(Gltf *g);
bool gltf_skin(Gltf *g, int i, const GltfSkin **out);

// A primitive's JOINTS_0 and WEIGHTS_0 under its skin, checked for n vertices.
struct GltfSkinning {
    const GltfSkin *skin = nullptr;
    GltfAccessor joints, weights;
};
bool gltf_skinning(Gltf *g, int attributes, const std::string &where, const GltfSkin *skin, int n,
                   GltfSkinning *out);
// Vertex i's skin matrix: the sum over its four joints, in order, of weight x joint matrix.
bool gltf_skin_matrix(Gltf *g, const GltfSkinning *s, int i, const std::string &where, Mat4 *out);

// Morph targets (gltf_morph.cpp). gltf_morph_weights reads the weights of one instance of mesh
// under node (the node's, else the mesh's) into g->morph_weights and *pose.
bool gltf_morph_weights(Gltf *g, int node, const std::string &where, int mesh, GltfPose *pose);

// The targets of a primitive that move it: those of a weight other than 0, each with its POSITION
// and NORMAL deltas (count 0: absent), checked for n vertices.
struct GltfMorphTarget {
    int index; // in the primitive's targets
    float weight;
    GltfAccessor position, normal;
};
struct GltfMorph {
    std::vector<GltfMorphTarget> targets;
};
bool gltf_morph(Gltf *g, int prim, const std::string &where, const GltfPose *pose, int n,
                bool normals, GltfMorph *out);
// Vertex i's deltas added, target by target in order, each component c = c + weight x delta:
// to its position p, and to its normal (x, y, z).
bool gltf_morph_position(Gltf *g, const GltfMorph *m, int i, const std::string &where, Vec4 *p);
bool gltf_morph_normal(Gltf *g, const GltfMorph *m, int i, const std::string &where, float n[3]);

// One primitive of a mesh, drawn once for the node whose world matrix is world, posed by pose
// (gltf_primitive.cpp).
bool gltf_primitive(Gltf *g, int prim, const std::string &where, const Mat4 *world,
                    const GltfPose *pose);

} // namespace orrelin
