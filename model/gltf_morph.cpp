// glTF morph targets at the weights the file gives: each target's POSITION and NORMAL deltas
// added to the primitive's own, weighted, before the vertex is placed. TANGENT is not read.
#include <string>
#include <vector>

#include "model/gltf.h"

namespace orrelin {

namespace {

// Counts weights read or targets visited; every instance pays for its own, so that a file cannot
// ask for a mesh of many targets under many nodes.
bool morph_walk(Gltf *g, long long count) {
    // The count is added before the test and stays in g, so the total carries over from one call
    // to the next. A total of exactly MODEL_MAX_TRIANGLES still passes; one more fails.
    g->morph_walked += count;
    if (g->morph_walked > MODEL_MAX_TRIANGLES)
        return g->fail("more than " + std::to_string(MODEL_MAX_TRIANGLES) +
                       " morph weights and targets to apply");
    return true;
}

std::string target_where(const std::string &where, int index, const char *attribute) {
    return where + ".targets[" + std::to_string(index) + "]." + attribute;
}

// Vertex i's delta of one target; its name is made only for a message.
bool delta(Gltf *g, const GltfAccessor *a, int i, const std::string &where, int index,
           const char *attribute, float d[3]) {
    for (int c = 0; c < 3; c++) {
        d[c] = gltf_read_float(a, i, c);
        // Tested component by component, so a NaN or infinity stops the vertex before its delta is
        // added to a position or normal.
        if (!gltf_finite(d[c]))
            return g->fail(target_where(where, index, attribute) + " " + std::to_string(i) +
                           " is not finite");
    }
    return true;
}

} // namespace

// Finds the weights that apply to a mesh under one node: the node's own list if it has one,
// otherwise the mesh's. No list at all is not an error. It leaves a weight_count of -1, which
// gltf_morph tells apart from 0, an empty list that was given.
bool gltf_morph_weights(Gltf *g, int node, const std::string &where, int mesh, GltfPose *pose) {
    pose->weights = nullptr;
    pose->weight_count = -1;
    int list = json_member(&g->doc, node, "weights");
    std::string what = where + ".weights";
    if (list < 0) {
        list = json_member(&g->doc, g->meshes[static_cast<size_t>(mesh)], "weights");
        what = gltf_indexed("meshes", static_cast<size_t>(mesh)) + ".weights";
    }
    if (list < 0) return true;
    if (g->at(list).type != JSON_ARRAY) return g->fail(what + " is not an array of numbers");
    // Charged from the list's length before any weight is converted or stored, so an overlong list
    // costs nothing but the count.
    if (!morph_walk(g, g->at(list).count)) return false;
    // One buffer in g serves every call, so the weights a pose points to last only until the next
    // call. A pose has to be used up before another node's weights are fetched.
    g->morph_weights.clear();
    int k = 0;
    for (int m = g->at(list).first; m >= 0; m = g->at(m).next, k++) {
        float w;
        if (!gltf_number(g, m, what + "[" + std::to_string(k) + "]", &w)) return false;
        g->morph_weights.push_back(w);
    }
    // Taken only after the last push_back, since growth can move the vector's storage.
    pose->weights = g->morph_weights.data();
    pose->weight_count = static_cast<int>(g->morph_weights.size());
    return true;
}

// Collects into out the targets that will move something, with their accessors opened and checked,
// so that gltf_morph_position and gltf_morph_normal can run per vertex without touching the JSON.
// Here n is the primitive's vertex count, which each accessor must match.
bool gltf_morph(Gltf *g, int prim, const std::string &where, const GltfPose *pose, int n,
                bool normals, GltfMorph *out) {
    out->targets.clear();
    const int list = json_member(&g->doc, prim, "targets");
    int count = 0;
    if (list >= 0) {
        if (g->at(list).type != JSON_ARRAY) return g->fail(where + ".targets is not an array");
        count = g->at(list).count;
    }
    // A count of -1 skips this test. Otherwise the numbers must agree exactly: 2 weights for 3
    // targets fail, and so does an empty weights list for a primitive with targets. The loop below
    // relies on it when it indexes pose->weights by k.
    if (pose->weight_count >= 0 && pose->weight_count != count)
        return g->fail(where + " has " + std::to_string(count) + " morph targets and " +
                       std::to_string(pose->weight_count) + " weights");
    // Also covers a primitive without targets, where list is negative and must not reach g->at
    // below.
    if (count == 0) return true;
    if (!morph_walk(g, count)) return false;
    // Targets of weight 0 (every target when no weights are given) move nothing and are not read.
    unsigned long long walked = 0;
    int k = 0;
    for (int m = g->at(list).first; m >= 0; m = g->at(m).next, k++) {
        if (g->at(m).type != JSON_OBJECT)
            return g->fail(where + ".targets[" + std::to_string(k) + "] is not an object");
        const float weight = pose->weights ? pose->weights[k] : 0.0f;
        if (weight == 0.0f) continue;
        const std::string at = where + ".targets[" + std::to_string(k) + "]";
        int position = -1, normal = -1;
        if (!gltf_index(g, m, "POSITION", at, g->accessors.size(), false, &position) ||
            !gltf_index(g, m, "NORMAL", at, g->accessors.size(), false, &normal))
            return false;
        // The target keeps its place k in the file, because skipped targets shift the places in
        // out->targets. With weights 0 and 0.5, the file's target 1 is stored first, and messages
        // still name it targets[1].
        GltfMorphTarget target{k, weight, {}, {}};
        if (position >= 0 && !gltf_accessor(g, position, target_where(where, k, "POSITION"),
                                            {GLTF_FLOAT, GLTF_BYTE, GLTF_UNSIGNED_BYTE, GLTF_SHORT,
                                             GLTF_UNSIGNED_SHORT},
                                            {3}, n, &target.position))
            return false;
        // Without normals of its own the primitive has nothing to add these deltas to; its caller
        // then takes face normals from the placed corners. The accessor is left unopened and its
        // count stays 0.
        if (normals && normal >= 0 &&
            !gltf_accessor(g, normal, target_where(where, k, "NORMAL"),
                           {GLTF_FLOAT, GLTF_BYTE, GLTF_SHORT}, {3}, n, &target.normal))
            return false;
        for (const auto &[a, attribute] :
             {std::pair{&target.position, "POSITION"}, std::pair{&target.normal, "NORMAL"}}) {
            // A count of 0 marks an attribute that is absent or was not opened above.
            if (a->count == 0) continue;
            if (a->count != n)
                return g->fail(target_where(where, k, attribute) + " has " +
                               std::to_string(a->count) + " elements, POSITION " +
                               std::to_string(n));
            walked += gltf_accessor_bytes(a);
        }
        if (target.normal.count && target.normal.component_type != GLTF_FLOAT &&
            !target.normal.normalized)
            return g->fail(target_where(where, k, "NORMAL") + " holds " +
                           (target.normal.component_type == GLTF_BYTE ? "bytes" : "shorts") +
                           " without \"normalized\": true");
        if (target.position.count || target.normal.count) out->targets.push_back(target);
    }
    std::string why;
    // One charge for the data of all the kept targets together, made before the caller reads a
    // single delta.
    if (!model_sources_charge(&g->sources, walked, &why)) return g->fail(where + ": " + why);
    return true;
}

// Adds every kept target's weighted delta to p in place and leaves w alone. With x at 1, weights
// 0.5 and 0.25 and deltas 2 and 4, x becomes 1 + 1 + 1 = 3. The caller must do this before
// applying a node or skin matrix, as the deltas are in the mesh's own space.
bool gltf_morph_position(Gltf *g, const GltfMorph *m, int i, const std::string &where, Vec4 *p) {
    for (const GltfMorphTarget &t : m->targets) {
        if (!t.position.count) continue;
        float d[3];
        if (!delta(g, &t.position, i, where, t.index, "POSITION", d)) return false;
        p->x = p->x + t.weight * d[0];
        p->y = p->y + t.weight * d[1];
        p->z = p->z + t.weight * d[2];
    }
    return true;
}

// Works in place like the position version. The sum is not brought back to unit length here; the
// caller does that once the normal has been through the cofactors.
bool gltf_morph_normal(Gltf *g, const GltfMorph *m, int i, const std::string &where, float n[3]) {
    for (const GltfMorphTarget &t : m->targets) {
        if (!t.normal.count) continue;
        float d[3];
        if (!delta(g, &t.normal, i, where, t.index, "NORMAL", d)) return false;
        for (int c = 0; c < 3; c++) n[c] = n[c] + t.weight * d[c];
    }
    return true;
}

} // namespace orrelin
