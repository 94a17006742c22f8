// glTF 2.0, as JSON (.gltf, its buffers and images in files beside it or in data: URIs) or binary
// (.glb, with its BIN chunk): the triangles of the default scene's meshes (lists, strips and
// fans), placed by the node hierarchy's transforms, skinned and morphed at rest; positions,
// normals, the base colour's texture coordinates and COLOR_0, quantized or not
// (KHR_mesh_quantization); the base colour factor and texture, its sampler and its
// KHR_texture_transform; the material's faces, emission, alpha mode and KHR_materials_unlit; the
// lights of KHR_lights_punctual. This file reads the container and walks the scene; gltf_*.cpp
// read the rest.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "math/mat4.h"
#include "model/decimal.h"
#include "model/gltf.h"
#include "model/model_paths.h"

namespace orrelin {

namespace {

// The local matrix of a node: its matrix, or scale, then rotation, then translation.
bool node_matrix(Gltf *g, int node, const std::string &where, Mat4 *out) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (json_member(&g->doc, node, "matrix") >= 0) {
        // Column-major for column vectors is row-major for our row vectors: the same 16 numbers.
        if (!gltf_floats(g, node, "matrix", where, 16, m)) return false;
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) out->m[r][c] = m[4 * r + c];
        return true;
    }
    float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    if (!gltf_floats(g, node, "translation", where, 3, t) ||
        !gltf_floats(g, node, "rotation", where, 4, q) ||
        !gltf_floats(g, node, "scale", where, 3, s))
        return false;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation of the unit quaternion (x, y, z, w), written for row vectors.
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    const float r[3][3] = {{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)},
                           {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)},
                           {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)}};
    mat4_identity(out);
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 3; c++) out->m[row][c] = s[row] * r[row][c];
    out->m[3][0] = t[0];
    out->m[3][1] = t[1];
    out->m[3][2] = t[2];
    return true;
}

// Draws the node tree from each root, parents before children, every node at most once; reached
// marks the nodes drawn. Without draw, it only places the skins' joints, for a walk that draws.
bool walk_nodes(Gltf *g, const std::vector<int> &roots, std::vector<char> *reached, bool draw) {
    reached->assign(g->nodes.size(), 0);
    struct Pending {
        int node;
        Mat4 parent;
    };
    std::vector<Pending> stack;
    Mat4 identity;
    mat4_identity(&identity);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, identity});
    std::vector<int> kids;
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const std::string where = gltf_indexed("nodes", static_cast<size_t>(p.node));
        if ((*reached)[static_cast<size_t>(p.node)])
            return g->fail(where + " is reached twice: the node graph loops or shares a node");
        (*reached)[static_cast<size_t>(p.node)] = 1;
        const int node = g->nodes[static_cast<size_t>(p.node)];
        Mat4 local, world;
        if (!node_matrix(g, node, where, &local)) return false;
        mat4_mul(&world, &local, &p.parent);
        if (!draw) {
            const int slot = g->joint_slot[static_cast<size_t>(p.node)];
            if (slot >= 0) {
                g->joint_world[static_cast<size_t>(slot)] = world;
                g->joint_placed[static_cast<size_t>(slot)] = 1;
            }
        }
        if (draw && !gltf_node_light(g, node, where, &world)) return false;
        int mesh = -1;
        if (draw && !gltf_index(g, node, "mesh", where, g->meshes.size(), false, &mesh))
            return false;
        GltfPose pose;
        if (mesh >= 0) {
            int skin = -1;
            if (!gltf_index(g, node, "skin", where, g->skins.size(), false, &skin) ||
                (skin >= 0 && !gltf_skin(g, skin, &pose.skin)) ||
                !gltf_morph_weights(g, node, where, mesh, &pose))
                return false;
        }
        if (mesh >= 0) {
            std::vector<int> prims;
            const std::string mesh_where = gltf_indexed("meshes", static_cast<size_t>(mesh));
            if (!gltf_objects(g, g->meshes[static_cast<size_t>(mesh)], "primitives",
                              mesh_where + ".", &prims))
                return false;
            // Every primitive drawn costs a visit, even one without a triangle; bounded so that
            // a file cannot ask for a mesh of many primitives under many nodes.
            g->primitives_drawn += static_cast<long long>(prims.size());
            if (g->primitives_drawn > MODEL_MAX_TRIANGLES)
                return g->fail("more than " + std::to_string(MODEL_MAX_TRIANGLES) +
                               " primitives to draw");
            for (size_t k = 0; k < prims.size(); k++)
                if (!gltf_primitive(g, prims[k],
                                    mesh_where + ".primitives[" + std::to_string(k) + "]", &world,
                                    &pose))
                    return false;
        }
        if (!gltf_node_list(g, json_member(&g->doc, node, "children"), where + ".children", &kids))
            return false;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, world});
    }
    return true;
}

bool load(Gltf *g, const unsigned char *text, size_t size) {
    std::string why;
    if (size >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF)))
        return g->fail("UTF-16 text: expected UTF-8 JSON");
    if (!json_parse(reinterpret_cast<const char *>(text), size, &g->doc, &why))
        return g->fail("not valid JSON: " + why);
    const int root = 0;
    if (g->at(root).type != JSON_OBJECT) return g->fail("the JSON document is not an object");
    // glTF 1.0 keeps its meshes, nodes and the rest in objects keyed by name, not in arrays: a
    // file that does so and states no 2.x version is taken to be one.
    bool keyed = false;
    for (const char *key : {"meshes", "nodes", "accessors", "buffers", "materials"}) {
        const int member = json_member(&g->doc, root, key);
        keyed |= member >= 0 && g->at(member).type == JSON_OBJECT;
    }
    const int asset = json_member(&g->doc, root, "asset");
    const std::string *version = nullptr;
    if ((asset < 0 || g->at(asset).type != JSON_OBJECT) && keyed)
        return g->fail("a glTF 1.0 file: only glTF 2.0 is read");
    if (asset < 0 || g->at(asset).type != JSON_OBJECT) return g->fail("no asset object: not glTF");
    if (!gltf_string(g, asset, "version", "asset", &version)) return false;
    if ((version && version->rfind("1.", 0) == 0) || (!version && keyed))
        return g->fail("a glTF 1.0 file: only glTF 2.0 is read");
    if (!version || version->rfind("2.", 0) != 0)
        return g->fail("asset.version is not 2.x: only glTF 2.0 is read");
    // The extensions a file may require: those this reads.
    const int required = json_member(&g->doc, root, "extensionsRequired");
    if (required >= 0 && g->at(required).type == JSON_ARRAY) {
        for (int m = g->at(required).first; m >= 0; m = g->at(m).next) {
            const std::string name = g->at(m).type == JSON_STRING ? g->at(m).text : "?";
            if (name != "KHR_texture_transform" && name != "KHR_lights_punctual" &&
                name != "KHR_materials_unlit" && name != "KHR_mesh_quantization")
                return g->fail("requires the extension '" + name.substr(0, 60) +
                               "', which is not read");
        }
    }
    if (!gltf_objects(g, root, "nodes", "", &g->nodes) ||
        !gltf_objects(g, root, "meshes", "", &g->meshes) ||
        !gltf_objects(g, root, "accessors", "", &g->accessors) ||
        !gltf_objects(g, root, "bufferViews", "", &g->views) ||
        !gltf_objects(g, root, "buffers", "", &g->buffers) ||
        !gltf_objects(g, root, "materials", "", &g->materials) ||
        !gltf_objects(g, root, "textures", "", &g->textures) ||
        !gltf_objects(g, root, "images", "", &g->images) ||
        !gltf_objects(g, root, "samplers", "", &g->samplers) ||
        !gltf_objects(g, root, "skins", "", &g->skins))
        return false;
    if (!gltf_lights(g) || !gltf_skin_joints(g)) return false;
    g->buffer_data.assign(g->buffers.size(), GltfBytes{});
    g->embedded.resize(g->buffers.size());
    GltfMaterial unread;
    unread.texture = -2;
    g->material_info.assign(g->materials.size(), unread);

    // The roots: the default scene's nodes, else the first scene's, else every node no other
    // node names as a child; without a scene, a node that no root reaches lies on a loop.
    std::vector<int> scenes, roots;
    if (!gltf_objects(g, root, "scenes", "", &scenes)) return false;
    int scene = scenes.empty() ? -1 : 0;
    if (!gltf_index(g, root, "scene", "the document", scenes.size(), false, &scene)) return false;
    if (scene >= 0) {
        const std::string where = gltf_indexed("scenes", static_cast<size_t>(scene));
        if (!gltf_node_list(g, json_member(&g->doc, scenes[static_cast<size_t>(scene)], "nodes"),
                            where + ".nodes", &roots))
            return false;
    } else {
        // Children that are not node indices are left for the walk to report.
        std::vector<char> is_child(g->nodes.size(), 0);
        for (int node : g->nodes) {
            const int children = json_member(&g->doc, node, "children");
            if (children < 0 || g->at(children).type != JSON_ARRAY) continue;
            for (int m = g->at(children).first; m >= 0; m = g->at(m).next) {
                long long child;
                const JsonValue &value = g->at(m);
                if (value.type == JSON_NUMBER &&
                    decimal_to_int(value.text.data(), value.text.data() + value.text.size(), 0,
                                   static_cast<long long>(g->nodes.size()) - 1, &child))
                    is_child[static_cast<size_t>(child)] = 1;
            }
        }
        for (size_t i = 0; i < g->nodes.size(); i++)
            if (!is_child[i]) roots.push_back(static_cast<int>(i));
    }
    // The joints' world matrices come first when the document has skins: a skinned mesh may be
    // reached before its joints are.
    std::vector<char> reached;
    if (!g->skins.empty() && !walk_nodes(g, roots, &reached, false)) return false;
    if (!walk_nodes(g, roots, &reached, true)) return false;
    for (size_t i = 0; scene < 0 && i < reached.size(); i++)
        if (!reached[i])
            return g->fail(gltf_indexed("nodes", i) +
                           " is reached from no root: the node graph loops");
    if (!model_build_finish(&g->builder, g->model, &why)) return g->fail(why);
    return true;
}

// Starts the load of a file of size bytes; false when even that is past the budget.
bool gltf_begin(Gltf *g, Model *model, const std::string &name, const ModelFiles *files,
                size_t size, std::string *error) {
    g->model = model;
    g->name = name;
    g->folder = model_folder_of(name);
    g->error = error;
    std::string why;
    return model_sources_begin(&g->sources, model, files, size, &why) || g->fail(why);
}

// Both formats end here with their JSON text. Running out of memory becomes an ordinary error, and
// any failure clears the model, so the caller does not see textures, warnings or parts of an
// unfinished load.
bool run(Gltf *g, const unsigned char *text, size_t size) {
    bool ok;
    try {
        ok = load(g, text, size);
    } catch (const std::bad_alloc &) {
        ok = g->fail("out of memory");
    }
    if (!ok) *g->model = Model{};
    return ok;
}

} // namespace

bool model_load_gltf(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                     const ModelFiles *files, std::string *error) {
    *model = Model{};
    Gltf g;
    if (!gltf_begin(&g, model, name, files, size, error)) return false;
    return run(&g, bytes, size);
}

bool model_load_glb(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                    const ModelFiles *files, std::string *error) {
    *model = Model{};
    Gltf g;
    if (!gltf_begin(&g, model, name, files, size, error)) return false;
    g.binary = true;
    if (size < 12 || gltf_read_le(bytes, 4) != 0x46546C67u) return g.fail("not a binary glTF file");
    if (gltf_read_le(bytes + 4, 4) != 2)
        return g.fail("binary glTF version " + std::to_string(gltf_read_le(bytes + 4, 4)) +
                      ": only version 2 is read");
    const uint32_t length = gltf_read_le(bytes + 8, 4);
    if (length > size)
        return g.fail("cut short: the header says " + std::to_string(length) +
                      " bytes, the file has " + std::to_string(size));
    if (length < 20) return g.fail("no JSON chunk");
    const unsigned char *json = nullptr;
    size_t json_size = 0;
    size_t at = 12;
    for (int chunk = 0; at + 8 <= length; chunk++) {
        const uint32_t chunk_length = gltf_read_le(bytes + at, 4);
        const uint32_t type = gltf_read_le(bytes + at + 4, 4);
        if (chunk_length > length - at - 8)
            return g.fail("chunk " + std::to_string(chunk) + " runs past the end of the file");
        const unsigned char *data = bytes + at + 8;
        if (chunk == 0) {
            if (type != 0x4E4F534Au) return g.fail("the first chunk is not JSON");
            json = data;
            json_size = chunk_length;
        } else if (chunk == 1 && type == 0x004E4942u) {
            g.bin = data;
            g.bin_size = chunk_length;
        }
        at += 8 + static_cast<size_t>(chunk_length);
    }
    if (!json) return g.fail("no JSON chunk");
    return run(&g, json, json_size);
}

} // namespace orrelin