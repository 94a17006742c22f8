// glTF skins at rest: each joint's matrix from its inverse bind matrix and the world matrix its
// node has in the scene, and each vertex placed by the weighted sum of its four joints' matrices.
#include <string>
#include <vector>

#include "model/gltf.h"

namespace orrelin {

namespace {

bool finite_matrix(const Mat4 *m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (!gltf_finite(m->m[r][c])) return false;
    return true;
}

} // namespace

// Gives each node that is a joint of some skin one slot in joint_world and joint_placed. It must
// run before the world matrices are stored, and gltf_skin after, since gltf_skin reads both
// through these slots.
bool gltf_skin_joints(Gltf *g) {
    g->skin_info.assign(g->skins.size(), GltfSkin{});
    if (g->skins.empty()) return true;
    // A slot of -1 means the node is no skin's joint.
    g->joint_slot.assign(g->nodes.size(), -1);
    for (size_t i = 0; i < g->skins.size(); i++) {
        const std::string where = gltf_indexed("skins", i);
        GltfSkin &skin = g->skin_info[i];
        const int list = json_member(&g->doc, g->skins[i], "joints");
        if (list < 0) return g->fail(where + ".joints is missing");
        if (!gltf_node_list(g, list, where + ".joints", &skin.joints)) return false;
        if (skin.joints.empty()) return g->fail(where + ".joints is empty");
        for (int node : skin.joints) {
            int &slot = g->joint_slot[static_cast<size_t>(node)];
            // A node shared by skins, or repeated in one, keeps its first slot. Starting from an
            // empty joint_world, skins with joints 3, 5 and 5, 7 give node 3 slot 0, node 5 slot 1
            // and node 7 slot 2.
            if (slot >= 0) continue;
            slot = static_cast<int>(g->joint_world.size());
            g->joint_world.emplace_back();
        }
    }
    // Sized once the slots are all handed out. A 0 means no world matrix has been recorded for
    // that joint yet.
    g->joint_placed.assign(g->joint_world.size(), 0);
    return true;
}

// Builds a skin's joint matrices on its first use and hands back the same ones afterwards, so many
// nodes can share a skin for one charge. The pointer given out refers into skin_info and holds as
// long as that vector is not reassigned.
bool gltf_skin(Gltf *g, int i, const GltfSkin **out) {
    GltfSkin &skin = g->skin_info[static_cast<size_t>(i)];
    *out = &skin;
    if (skin.read) return true;
    const std::string where = gltf_indexed("skins", static_cast<size_t>(i));
    const size_t count = skin.joints.size();
    for (size_t k = 0; k < count; k++) {
        const int node = skin.joints[k];
        // Checked for every joint before any matrix is built, because a joint outside the scene
        // has no world matrix to multiply by.
        if (!g->joint_placed[static_cast<size_t>(g->joint_slot[static_cast<size_t>(node)])])
            return g->fail(where + ".joints[" + std::to_string(k) + "] is " +
                           gltf_indexed("nodes", static_cast<size_t>(node)) +
                           ", which no root of the scene reaches");
    }
    int matrices = -1;
    if (!gltf_index(g, g->skins[static_cast<size_t>(i)], "inverseBindMatrices", where,
                    g->accessors.size(), false, &matrices))
        return false;
    GltfAccessor inverse;
    if (matrices >= 0) {
        if (!gltf_accessor(g, matrices, "inverseBindMatrices", {GLTF_FLOAT}, {16},
                           MODEL_MAX_VERTICES, &inverse))
            return false;
        // Extra matrices are allowed and ignored; only the first count are read.
        if (static_cast<size_t>(inverse.count) < count)
            return g->fail(where + ".inverseBindMatrices has " + std::to_string(inverse.count) +
                           " matrices, fewer than its " + std::to_string(count) + " joints");
    }
    // The matrices read and the ones kept, charged before they are made.
    std::string why;
    // The factor 2 covers one matrix read and one kept per joint: 50 joints are charged as 100
    // matrices.
    if (!model_sources_charge(&g->sources, 2ull * count * sizeof(Mat4), &why))
        return g->fail(where + ": " + why);
    skin.matrices.resize(count);
    for (size_t k = 0; k < count; k++) {
        // Column-major for column vectors is row-major for our row vectors, as a node's matrix.
        Mat4 bind;
        // Stays the identity when the skin gives no inverse bind matrices, so the joint's world
        // matrix is then used as it is.
        mat4_identity(&bind);
        if (matrices >= 0)
            for (int e = 0; e < 16; e++) {
                const float f = gltf_read_float(&inverse, static_cast<int>(k), e);
                if (!gltf_finite(f))
                    return g->fail(where + ".inverseBindMatrices " + std::to_string(k) +
                                   " is not finite");
                // Element e goes to row e / 4, column e % 4. Elements 12 to 14, the translation,
                // land in row 3, where a row vector's w picks them up.
                bind.m[e / 4][e % 4] = f;
            }
        const int slot = g->joint_slot[static_cast<size_t>(skin.joints[k])];
        // With row vectors the left factor acts first: the inverse bind matrix takes a vertex into
        // the joint's space, then the joint's world matrix places it in the scene.
        mat4_mul(&skin.matrices[k], &bind, &g->joint_world[static_cast<size_t>(slot)]);
        // Finite factors can still overflow when multiplied, so the product is tested as well.
        if (!finite_matrix(&skin.matrices[k]))
            return g->fail(where + ".joints[" + std::to_string(k) +
                           "]: its joint matrix is past the float range");
    }
    // Set only when every matrix has been made, so a skin that failed partway is never taken for a
    // finished one.
    skin.read = true;
    return true;
}

// Opens one primitive's joint and weight accessors for gltf_skin_matrix. The skin should come from
// gltf_skin, which fills the matrices; out only borrows it.
bool gltf_skinning(Gltf *g, int attributes, const std::string &where, const GltfSkin *skin, int n,
                   GltfSkinning *out) {
    int joints = -1, weights = -1;
    if (!gltf_index(g, attributes, "JOINTS_0", where, g->accessors.size(), false, &joints) ||
        !gltf_index(g, attributes, "WEIGHTS_0", where, g->accessors.size(), false, &weights))
        return false;
    // Both are looked up as optional so that the message can say it is the node's skin that needs
    // them.
    if (joints < 0 || weights < 0)
        return g->fail(where + " has no " + (joints < 0 ? "JOINTS_0" : "WEIGHTS_0") +
                       " for its node's skin");
    if (!gltf_accessor(g, joints, "JOINTS_0", {GLTF_UNSIGNED_BYTE, GLTF_UNSIGNED_SHORT}, {4}, n,
                       &out->joints) ||
        !gltf_accessor(g, weights, "WEIGHTS_0",
                       {GLTF_FLOAT, GLTF_UNSIGNED_BYTE, GLTF_UNSIGNED_SHORT}, {4}, n,
                       &out->weights))
        return false;
    for (const auto *a : {&out->joints, &out->weights})
        if (a->count != n)
            return g->fail(where + ": " + (a == &out->joints ? "JOINTS_0" : "WEIGHTS_0") + " has " +
                           std::to_string(a->count) + " elements, POSITION " + std::to_string(n));
    if (out->weights.component_type != GLTF_FLOAT && !out->weights.normalized)
        return g->fail(where + ": WEIGHTS_0 holds " +
                       (out->weights.component_type == GLTF_UNSIGNED_BYTE ? "unsigned bytes"
                                                                          : "unsigned shorts") +
                       " without \"normalized\": true");
    std::string why;
    if (!model_sources_charge(
            &g->sources, gltf_accessor_bytes(&out->joints) + gltf_accessor_bytes(&out->weights),
            &why))
        return g->fail(where + ": " + why);
    out->skin = skin;
    return true;
}

// Blends the matrices of vertex i's four joints entry by entry. If two joints shift x by 2 and 6
// with weights 0.75 and 0.25, the blend shifts it by 1.5 + 1.5 = 3.
bool gltf_skin_matrix(Gltf *g, const GltfSkinning *s, int i, const std::string &where, Mat4 *out) {
    mat4_zero(out);
    const GltfAccessor *joints = &s->joints;
    const int size = gltf_component_size(joints->component_type);
    const size_t count = s->skin->matrices.size();
    for (int k = 0; k < 4; k++) {
        // Joint numbers are read as integers straight from the bytes. With 2-byte components and a
        // stride of 8, vertex 3's second joint starts at byte 3 * 8 + 1 * 2 = 26. An accessor with
        // no data names joint 0 throughout.
        const uint32_t joint =
            joints->data ? gltf_read_le(joints->data + joints->stride * static_cast<size_t>(i) +
                                            static_cast<size_t>(k * size),
                                        size)
                         : 0;
        // Tested before the weight is looked at, so a joint number out of range fails even where
        // its weight is 0.
        if (joint >= count)
            return g->fail(where + ": JOINTS_0 " + std::to_string(i) + " names joint " +
                           std::to_string(joint) + " of a skin of " + std::to_string(count));
        const float w = gltf_read_float(&s->weights, i, k);
        // The finite test comes first because a NaN would pass the comparison with 0.
        if (!gltf_finite(w) || w < 0.0f)
            return g->fail(where + ": WEIGHTS_0 " + std::to_string(i) +
                           " is not a finite number at least 0");
        // A joint of weight 0 adds nothing; its matrix is not read.
        if (w == 0.0f) continue;
        const Mat4 &m = s->skin->matrices[joint];
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) out->m[r][c] = out->m[r][c] + w * m.m[r][c];
    }
    return true;
}

} // namespace orrelin
