// glTF's buffers, buffer views and accessors: each read checked against what holds it, each
// buffer read once.
#include <cstring>
#include <string>
#include <vector>

#include "model/gltf.h"
#include "model/model_paths.h"

namespace orrelin {

namespace {

// The bytes of buffer i, read once: a file beside the model (read once however many buffers name
// it), a data: URI, or a binary file's BIN chunk.
bool buffer_bytes(Gltf *g, int i, const GltfBytes **out) {
    const std::string where = gltf_indexed("buffers", static_cast<size_t>(i));
    // i indexes g->buffers without a bounds check here, so it must already have been checked
    // against the list, as gltf_index does for a view's "buffer" member.
    const int buffer = g->buffers[static_cast<size_t>(i)];
    long long length = 0;
    if (!gltf_int(g, buffer, "byteLength", where, 1, static_cast<long long>(MODEL_MAX_FILE_BYTES),
                  true, &length))
        return false;
    // The entry is a reference into g->buffer_data and keeps only a pointer and a size. The bytes
    // themselves stay in g->embedded, with g->sources or in g->bin, and those must not move while
    // an entry points at them.
    GltfBytes &bytes = g->buffer_data[static_cast<size_t>(i)];
    if (!bytes.read) {
        const std::string *uri;
        if (!gltf_string(g, buffer, "uri", where, &uri)) return false;
        std::string why;
        if (uri && model_is_data_uri(*uri)) {
            std::vector<unsigned char> &data = g->embedded[static_cast<size_t>(i)];
            std::string mime;
            const size_t limit = model_sources_limit(&g->sources);
            // The decoder is given the limit up front and the decoded size is charged to
            // g->sources afterwards. Either step failing fails the load with the reason in why.
            if (!model_data_uri_decode(*uri, limit, &data, &mime, &why) ||
                !model_sources_charge(&g->sources, data.size(), &why))
                return g->fail(where + ": " + why);
            bytes = {data.data(), data.size(), true};
        } else if (uri) {
            std::string path;
            const std::vector<unsigned char> *data = nullptr;
            if (!model_resolve(g->folder, *uri, true, &path, &why))
                return g->fail(where + ": " + why);
            if (!model_sources_file(&g->sources, path, &data, &why))
                return g->fail(where + ": " + path + ": " + why);
            bytes = {data->data(), data->size(), true};
        } else if (g->binary && i == 0) {
            // Only buffer 0 of a binary file may leave out its uri. Any other buffer without one
            // is an error, as is buffer 0 of a file that isn't binary.
            bytes = {g->bin, g->bin_size, true};
        } else {
            return g->fail(where + " has no uri" +
                           (g->binary ? " and is not the first buffer" : ""));
        }
    }
    // This sits outside the read-once block, so it runs for cached entries too. Holding more bytes
    // than declared is accepted: 102 bytes pass for a byteLength of 100, while 99 fail.
    if (static_cast<long long>(bytes.size) < length)
        return g->fail(where + " holds " + std::to_string(bytes.size) +
                       " bytes, fewer than its byteLength " + std::to_string(length));
    *out = &bytes;
    return true;
}

// The number of components in an element of the named type. Names outside this list, MAT2 and MAT3
// among them, give 0, which gltf_accessor refuses unless its caller lists 0 as an allowed count.
int type_components(const std::string &type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    return 0;
}

} // namespace

// Finds the bytes of view i, loading its buffer if need be. *data points into the buffer's storage
// and is not a copy. *stride is 0 when the view has no byteStride, and the caller decides what
// that means. The outputs are set only on success.
bool gltf_view_bytes(Gltf *g, int i, const unsigned char **data, size_t *length, size_t *stride) {
    const std::string where = gltf_indexed("bufferViews", static_cast<size_t>(i));
    const int view = g->views[static_cast<size_t>(i)];
    int buffer = 0;
    long long offset = 0, bytes = 0, step = 0;
    const long long limit = static_cast<long long>(MODEL_MAX_FILE_BYTES);
    if (!gltf_index(g, view, "buffer", where, g->buffers.size(), true, &buffer) ||
        !gltf_int(g, view, "byteOffset", where, 0, limit, false, &offset) ||
        !gltf_int(g, view, "byteLength", where, 1, limit, true, &bytes) ||
        !gltf_int(g, view, "byteStride", where, 4, 252, false, &step))
        return false;
    const GltfBytes *source = nullptr;
    if (!buffer_bytes(g, buffer, &source)) return false;
    long long declared = 0;
    // buffer_bytes has just accepted this same member, so the second read cannot fail and its
    // result is ignored. The view is held to the declared byteLength, not to the bytes loaded, so
    // padding after the declared end stays out of reach.
    gltf_int(g, g->buffers[static_cast<size_t>(buffer)], "byteLength", "", 0, limit, false,
             &declared);
    if (offset + bytes > declared)
        return g->fail(where + " runs past the end of " +
                       gltf_indexed("buffers", static_cast<size_t>(buffer)) + " (" +
                       std::to_string(offset + bytes) + " > " + std::to_string(declared) +
                       " bytes)");
    *data = source->data + offset;
    *length = static_cast<size_t>(bytes);
    *stride = static_cast<size_t>(step);
    return true;
}

// Checks accessor i against what the caller can use: the component types, component counts and
// number of elements allowed for what. Some fields of *out are filled before the view is checked,
// so *out is meaningful only when this returns true.
bool gltf_accessor(Gltf *g, int i, const std::string &what, std::initializer_list<int> types,
                   std::initializer_list<int> component_counts, long long max_count,
                   GltfAccessor *out) {
    const std::string where = gltf_indexed("accessors", static_cast<size_t>(i)) + " (" + what + ")";
    const int a = g->accessors[static_cast<size_t>(i)];
    if (json_member(&g->doc, a, "sparse") >= 0) return g->fail(where + " is sparse: not supported");
    long long type = 0, count = 0, offset = 0;
    // The range for componentType is wide on purpose: the caller's types list decides below, with
    // a message that says what the accessor is for. max_count should fit an int, since count is
    // narrowed to one.
    if (!gltf_int(g, a, "componentType", where, 0, 1 << 30, true, &type) ||
        !gltf_int(g, a, "count", where, 1, max_count, true, &count) ||
        !gltf_int(g, a, "byteOffset", where, 0, static_cast<long long>(MODEL_MAX_FILE_BYTES), false,
                  &offset))
        return false;
    const std::string *type_name;
    if (!gltf_string(g, a, "type", where, &type_name)) return false;
    if (!type_name) return g->fail(where + ".type is missing");
    const int components = type_components(*type_name);
    bool type_ok = false, components_ok = false;
    for (int t : types) type_ok |= t == type;
    for (int c : component_counts) components_ok |= c == components;
    if (!type_ok || !components_ok)
        return g->fail(where + " has componentType " + std::to_string(type) + " and type '" +
                       type_name->substr(0, 20) + "', which " + what + " cannot have");
    // A normalized member that is absent, or is anything but true, counts as false and is no
    // error.
    const int normalized = json_member(&g->doc, a, "normalized");
    out->normalized = normalized >= 0 && g->at(normalized).type == JSON_TRUE;
    out->count = static_cast<int>(count);
    out->components = components;
    out->component_type = static_cast<int>(type);
    const size_t element =
        static_cast<size_t>(components * gltf_component_size(out->component_type));
    int view = -1;
    // view stays -1 when the member is absent. Such an accessor has no bytes, so out->data is null
    // and readers must test for that before using it; its byteOffset plays no part.
    if (!gltf_index(g, a, "bufferView", where, g->views.size(), false, &view)) return false;
    if (view < 0) {
        out->data = nullptr; // all zeros
        out->stride = element;
        return true;
    }
    const unsigned char *data;
    size_t length, stride;
    if (!gltf_view_bytes(g, view, &data, &length, &stride)) return false;
    // No byteStride means the elements are tightly packed. A stride smaller than an element would
    // make neighbours overlap and is refused.
    if (stride == 0) stride = element;
    if (stride < element) return g->fail(where + ": its view's byteStride is less than an element");
    // The last element needs only its own size, not a whole stride. With offset 4, stride 16,
    // count 3 and 12-byte elements, that is 4 + 16 * 2 + 12 = 48 bytes, so a 48-byte view is
    // enough. count is at least 1, so count - 1 cannot wrap.
    const unsigned long long needed = static_cast<unsigned long long>(offset) +
                                      stride * static_cast<unsigned long long>(count - 1) + element;
    if (needed > length)
        return g->fail(where + " needs " + std::to_string(needed) + " bytes of " +
                       gltf_indexed("bufferViews", static_cast<size_t>(view)) + ", which has " +
                       std::to_string(length));
    out->data = data + offset;
    out->stride = stride;
    return true;
}

// The size of the accessor's values packed together, without offset or stride padding: 3 elements
// of 3 four-byte components make 36, whatever the stride. Each factor is widened first, so the
// product isn't formed in int.
unsigned long long gltf_accessor_bytes(const GltfAccessor *a) {
    return static_cast<unsigned long long>(a->count) *
           static_cast<unsigned long long>(a->components) *
           static_cast<unsigned long long>(gltf_component_size(a->component_type));
}

} // namespace orrelin
