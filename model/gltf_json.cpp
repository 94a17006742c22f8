// Reads of the glTF document's members, each checked, each failure one line naming the member.
#include <string>
#include <vector>

#include "model/decimal.h"
#include "model/gltf.h"

namespace orrelin {

std::string gltf_indexed(const char *array, size_t i) {
    return std::string(array) + "[" + std::to_string(i) + "]";
}

// The elements of an array member, which must be an array of objects when present; where names
// the parent in messages ("meshes[2]."; empty for the document's own lists).
bool gltf_objects(Gltf *g, int parent, const char *key, const std::string &where,
                  std::vector<int> *out) {
    out->clear();
    const int list = json_member(&g->doc, parent, key);
    if (list < 0) return true;
    if (g->at(list).type != JSON_ARRAY) return g->fail(where + key + " is not an array");
    for (int m = g->at(list).first; m >= 0; m = g->at(m).next) {
        if (g->at(m).type != JSON_OBJECT)
            return g->fail(where + gltf_indexed(key, out->size()) + " is not an object");
        out->push_back(m);
    }
    return true;
}

// An integer member within lo..hi; *out keeps fallback when the member is absent and present is
// not demanded.
bool gltf_int(Gltf *g, int object, const char *key, const std::string &where, long long lo,
              long long hi, bool required, long long *out) {
    const int v = json_member(&g->doc, object, key);
    if (v < 0) {
        if (required) return g->fail(where + "." + key + " is missing");
        return true;
    }
    const JsonValue &value = g->at(v);
    if (value.type != JSON_NUMBER ||
        !decimal_to_int(value.text.data(), value.text.data() + value.text.size(), lo, hi, out))
        return g->fail(where + "." + key + " is not a whole number from " + std::to_string(lo) +
                       " to " + std::to_string(hi));
    return true;
}

// An index into a list of count entries.
bool gltf_index(Gltf *g, int object, const char *key, const std::string &where, size_t count,
                bool required, int *out) {
    long long v = *out;
    if (json_member(&g->doc, object, key) >= 0 && count == 0)
        return g->fail(where + "." + key + " refers to an empty list");
    if (!gltf_int(g, object, key, where, 0, static_cast<long long>(count) - 1, required, &v))
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool gltf_number(Gltf *g, int v, const std::string &what, float *out) {
    const JsonValue &value = g->at(v);
    if (value.type != JSON_NUMBER ||
        !decimal_to_float(value.text.data(), value.text.data() + value.text.size(), out) ||
        !gltf_finite(*out))
        return g->fail(what + " is not a finite number");
    return true;
}

// An array member of exactly n numbers into out; absent leaves out alone.
bool gltf_floats(Gltf *g, int object, const char *key, const std::string &where, int n,
                 float *out) {
    const int v = json_member(&g->doc, object, key);
    if (v < 0) return true;
    if (g->at(v).type != JSON_ARRAY || g->at(v).count != n)
        return g->fail(where + "." + key + " is not an array of " + std::to_string(n) + " numbers");
    int i = 0;
    for (int m = g->at(v).first; m >= 0; m = g->at(m).next, i++)
        if (!gltf_number(g, m, where + "." + key + "[" + std::to_string(i) + "]", &out[i]))
            return false;
    return true;
}

bool gltf_string(Gltf *g, int object, const char *key, const std::string &where,
                 const std::string **out) {
    const int v = json_member(&g->doc, object, key);
    *out = nullptr;
    if (v < 0) return true;
    if (g->at(v).type != JSON_STRING) return g->fail(where + "." + key + " is not a string");
    *out = &g->at(v).text;
    return true;
}

bool gltf_node_list(Gltf *g, int list, const std::string &what, std::vector<int> *out) {
    out->clear();
    if (list < 0) return true;
    if (g->at(list).type != JSON_ARRAY) return g->fail(what + " is not an array");
    int k = 0;
    for (int m = g->at(list).first; m >= 0; m = g->at(m).next, k++) {
        long long node;
        const JsonValue &value = g->at(m);
        if (g->nodes.empty() || value.type != JSON_NUMBER ||
            !decimal_to_int(value.text.data(), value.text.data() + value.text.size(), 0,
                            static_cast<long long>(g->nodes.size()) - 1, &node))
            return g->fail(what + "[" + std::to_string(k) + "] is not the index of a node");
        out->push_back(static_cast<int>(node));
    }
    return true;
}

} // namespace orrelin
