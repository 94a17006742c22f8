// glTF 2.0, as JSON (.gltf, its buffers and images in files beside it or in data: URIs) or binary
// (.glb, with its BIN chunk): the triangles of the default scene's meshes (lists, strips and
// fans), placed by the node hierarchy's transforms; positions, normals, the base colour's texture
// coordinates and COLOR_0; the base colour factor and texture.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "math/mat4.h"
#include "model/decimal.h"
#include "model/json.h"
#include "model/model.h"
#include "model/model_build.h"
#include "model/model_paths.h"
#include "model/model_texture.h"

namespace orrelin {

namespace {

// Turns a glTF document into a Model by walking its node tree and gathering each mesh's triangles
// into per-texture parts. The two entry points fill one Gltf, which the other steps share; the
// .glb one first splits its container into chunks. run() then calls load(), which parses the JSON,
// lists its arrays, picks the root nodes and hands them to walk_nodes(). Each primitive reads its
// data through accessor, view and buffer, every level checked against the one below. Buffers,
// images and materials are read on first use and cached. A failure sets *error and leaves the
// model empty.
enum : int {
    COMPONENT_BYTE = 5120,
    COMPONENT_UNSIGNED_BYTE = 5121,
    COMPONENT_SHORT = 5122,
    COMPONENT_UNSIGNED_SHORT = 5123,
    COMPONENT_UNSIGNED_INT = 5125,
    COMPONENT_FLOAT = 5126,
};

// An accessor checked against its buffer: element i, component c is at
// data + i * stride + c * component_size.
struct AccessorView {
    const unsigned char *data = nullptr; // null: every value is zero
    // Distance in bytes from one element to the next. It equals the element's own size when the
    // data is tightly packed and is larger when attributes are interleaved.
    size_t stride = 0;
    int count = 0;
    int components = 0;
    // One of the COMPONENT_ values. accessor() admits a type only if its caller listed it, so
    // component_size() is not 0 for a checked view.
    int component_type = 0;
    bool normalized = false;
};

// The part of a material that drawing uses. The defaults describe a primitive without a material:
// white and untextured. Inside Gltf::material_info a texture of -2 also marks an entry not yet
// read.
struct MaterialInfo {
    Color colour = {1, 1, 1};
    int texture = -1;  // the model's texture, or -1
    int tex_coord = 0; // TEXCOORD_n of the base colour texture
};

// The state of one load, shared by all the helpers. It owns the parsed document and the buffers'
// bytes, while model, files, error and bin point at the caller's data and must outlive the load.
struct Gltf {
    Model *model = nullptr;
    std::string name;
    std::string folder;
    const ModelFiles *files = nullptr;
    std::string *error = nullptr;
    // Must stay unchanged once parsed: the lists below and the strings from get_string() refer
    // into its values.
    JsonDocument doc;
    const unsigned char *bin = nullptr; // a .glb's BIN chunk
    size_t bin_size = 0;
    bool binary = false;

    // Each holds positions in doc.values, not glTF indices: accessors[3] is where the document's
    // fourth accessor object is stored. A glTF index therefore goes through the matching list
    // before it reaches at().
    std::vector<int> nodes, meshes, accessors, views, buffers, materials, textures, images;
    // One entry per glTF buffer, empty until buffer_bytes() fills it. Neither the outer vector nor
    // a filled entry may be resized during the walk, since AccessorViews point straight into the
    // bytes.
    std::vector<std::vector<unsigned char>> buffer_data;
    std::vector<bool> buffer_loaded;
    std::vector<int> image_texture; // the model's texture of each image: -2 not yet decoded
    std::vector<MaterialInfo> material_info;
    // Primitives met across all nodes, so a mesh used by 1000 nodes with 50 primitives counts as
    // 50000.
    long long primitives_drawn = 0;
    ModelBuilder builder;

    // Returns false so that a caller can report and leave in one statement. The message is built
    // before *error is assigned, so what may be made from the old text of *error.
    bool fail(const std::string &what) {
        *error = name + ": " + what;
        return false;
    }
    // There is no range check, and json_member() gives a negative number for an absent member, so
    // callers test for that first.
    const JsonValue &at(int v) const { return doc.values[static_cast<size_t>(v)]; }
};

std::string indexed(const char *array, size_t i) {
    return std::string(array) + "[" + std::to_string(i) + "]";
}

// Infinity minus infinity and NaN minus NaN are both NaN, which compares unequal to zero. This
// relies on IEEE arithmetic and would not survive compiler options that assume finite math.
bool finite(float f) {
    return f - f == 0.0f;
}

// The elements of an array member, which must be an array of objects when present; where names
// the parent in messages ("meshes[2]."; empty for the document's own lists).
bool object_list(Gltf *g, int parent, const char *key, const std::string &where,
                 std::vector<int> *out) {
    // An absent list counts as empty, so callers need no separate case for it.
    out->clear();
    const int list = json_member(&g->doc, parent, key);
    if (list < 0) return true;
    if (g->at(list).type != JSON_ARRAY) return g->fail(where + key + " is not an array");
    // Array elements are chained through next and end at a negative index. out->size() is the
    // index of the element being looked at, which is what the message needs.
    for (int m = g->at(list).first; m >= 0; m = g->at(m).next) {
        if (g->at(m).type != JSON_OBJECT)
            return g->fail(where + indexed(key, out->size()) + " is not an object");
        out->push_back(m);
    }
    return true;
}

// An integer member within lo..hi; *out keeps fallback when the member is absent and present is
// not demanded.
bool get_int(Gltf *g, int object, const char *key, const std::string &where, long long lo,
             long long hi, bool required, long long *out) {
    const int v = json_member(&g->doc, object, key);
    if (v < 0) {
        if (required) return g->fail(where + "." + key + " is missing");
        return true;
    }
    const JsonValue &value = g->at(v);
    // The number is converted from its text, with the range applied in the same step, so a large
    // value is not rounded through a float first.
    if (value.type != JSON_NUMBER ||
        !decimal_to_int(value.text.data(), value.text.data() + value.text.size(), lo, hi, out))
        return g->fail(where + "." + key + " is not a whole number from " + std::to_string(lo) +
                       " to " + std::to_string(hi));
    return true;
}

// An index into a list of count entries.
bool get_index(Gltf *g, int object, const char *key, const std::string &where, size_t count,
               bool required, int *out) {
    // Starts from the caller's value so that an absent member leaves it alone. Most callers pass
    // -1 and read it back as not given.
    long long v = *out;
    // Without this test an empty list would give the range 0 to -1 and a confusing message. An
    // absent member still goes on to get_int(), which decides whether that is an error.
    if (json_member(&g->doc, object, key) >= 0 && count == 0)
        return g->fail(where + "." + key + " refers to an empty list");
    if (!get_int(g, object, key, where, 0, static_cast<long long>(count) - 1, required, &v))
        return false;
    *out = static_cast<int>(v);
    return true;
}

// A number can be valid JSON and still be too large for a float, so the result is tested for being
// finite as well as for converting.
bool number_of(Gltf *g, int v, const std::string &what, float *out) {
    const JsonValue &value = g->at(v);
    if (value.type != JSON_NUMBER ||
        !decimal_to_float(value.text.data(), value.text.data() + value.text.size(), out) ||
        !finite(*out))
        return g->fail(what + " is not a finite number");
    return true;
}

// An array member of exactly n numbers into out; absent leaves out alone.
bool get_floats(Gltf *g, int object, const char *key, const std::string &where, int n, float *out) {
    const int v = json_member(&g->doc, object, key);
    if (v < 0) return true;
    // The count is checked before anything is written, which keeps the loop below within the n
    // floats the caller provides.
    if (g->at(v).type != JSON_ARRAY || g->at(v).count != n)
        return g->fail(where + "." + key + " is not an array of " + std::to_string(n) + " numbers");
    int i = 0;
    for (int m = g->at(v).first; m >= 0; m = g->at(m).next, i++)
        if (!number_of(g, m, where + "." + key + "[" + std::to_string(i) + "]", &out[i]))
            return false;
    return true;
}

// Absent gives success with a null *out, while an empty string gives a non-null one. The pointer
// refers to text owned by g->doc.
bool get_string(Gltf *g, int object, const char *key, const std::string &where,
                const std::string **out) {
    const int v = json_member(&g->doc, object, key);
    *out = nullptr;
    if (v < 0) return true;
    if (g->at(v).type != JSON_STRING) return g->fail(where + "." + key + " is not a string");
    *out = &g->at(v).text;
    return true;
}

// The bytes of buffer i, read once.
bool buffer_bytes(Gltf *g, int i, const std::vector<unsigned char> **out) {
    const std::string where = indexed("buffers", static_cast<size_t>(i));
    const int buffer = g->buffers[static_cast<size_t>(i)];
    long long length = 0;
    // The length is read on each call, even for a cached buffer, because the size check at the end
    // needs it. A minimum of 1 means that an empty buffer cannot pass that check.
    if (!get_int(g, buffer, "byteLength", where, 1, static_cast<long long>(MODEL_MAX_FILE_BYTES),
                 true, &length))
        return false;
    if (!g->buffer_loaded[static_cast<size_t>(i)]) {
        const std::string *uri;
        if (!get_string(g, buffer, "uri", where, &uri)) return false;
        std::vector<unsigned char> &data = g->buffer_data[static_cast<size_t>(i)];
        // A uri takes precedence even for buffer 0 of a .glb; the BIN chunk serves the first
        // buffer when it names none.
        if (uri) {
            std::string why;
            if (!model_read_reference(g->files, g->folder, *uri, true, &data, &why))
                return g->fail(where + ": " + why);
        } else if (g->binary && i == 0) {
            // The chunk is copied so that later code treats all buffers alike. Without a BIN chunk
            // bin_size is 0, the copy is empty and the length check below reports it.
            data.assign(g->bin, g->bin + g->bin_size);
        } else {
            return g->fail(where + " has no uri" +
                           (g->binary ? " and is not the first buffer" : ""));
        }
        // Set after the bytes have arrived, so a buffer whose reading failed is not taken for a
        // loaded one.
        g->buffer_loaded[static_cast<size_t>(i)] = true;
    }
    const std::vector<unsigned char> &data = g->buffer_data[static_cast<size_t>(i)];
    // More bytes than declared are accepted. A BIN chunk is padded to a multiple of 4, so a
    // byteLength of 30 normally comes with 32 bytes.
    if (static_cast<long long>(data.size()) < length)
        return g->fail(where + " holds " + std::to_string(data.size()) +
                       " bytes, fewer than its byteLength " + std::to_string(length));
    *out = &data;
    return true;
}

// Buffer view i: its first byte, its length and its stride (0 when not given).
bool view_bytes(Gltf *g, int i, const unsigned char **data, size_t *length, size_t *stride) {
    const std::string where = indexed("bufferViews", static_cast<size_t>(i));
    const int view = g->views[static_cast<size_t>(i)];
    int buffer = 0;
    long long offset = 0, bytes = 0, step = 0;
    const long long limit = static_cast<long long>(MODEL_MAX_FILE_BYTES);
    // byteStride may not be below 4 when present, which leaves 0 free to mean not given.
    if (!get_index(g, view, "buffer", where, g->buffers.size(), true, &buffer) ||
        !get_int(g, view, "byteOffset", where, 0, limit, false, &offset) ||
        !get_int(g, view, "byteLength", where, 1, limit, true, &bytes) ||
        !get_int(g, view, "byteStride", where, 4, 252, false, &step))
        return false;
    const std::vector<unsigned char> *source = nullptr;
    if (!buffer_bytes(g, buffer, &source)) return false;
    long long declared = 0;
    // buffer_bytes() has just accepted this same member, so the result needs no test here. The
    // view is held to the declared length rather than to data.size(), which keeps padding bytes
    // out of reach.
    get_int(g, g->buffers[static_cast<size_t>(buffer)], "byteLength", "", 0, limit, false,
            &declared);
    // Offset and length are each at most MODEL_MAX_FILE_BYTES, so their sum fits in a long long.
    // This check must come before the pointer is formed.
    if (offset + bytes > declared)
        return g->fail(
            where + " runs past the end of " + indexed("buffers", static_cast<size_t>(buffer)) +
            " (" + std::to_string(offset + bytes) + " > " + std::to_string(declared) + " bytes)");
    *data = source->data() + offset;
    *length = static_cast<size_t>(bytes);
    *stride = static_cast<size_t>(step);
    return true;
}

int component_size(int type) {
    switch (type) {
    case COMPONENT_BYTE:
    case COMPONENT_UNSIGNED_BYTE:
        return 1;
    case COMPONENT_SHORT:
    case COMPONENT_UNSIGNED_SHORT:
        return 2;
    case COMPONENT_UNSIGNED_INT:
    case COMPONENT_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Matrix types and unknown names give 0. Callers of accessor() list no count of 0, so such
// accessors are refused there.
int type_components(const std::string &type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 0;
}

// Accessor i, checked against its view. what names its use in messages ("POSITION"); the
// component types and counts it may have are listed by the caller.
bool accessor(Gltf *g, int i, const std::string &what, std::initializer_list<int> types,
              std::initializer_list<int> component_counts, long long max_count, AccessorView *out) {
    const std::string where = indexed("accessors", static_cast<size_t>(i)) + " (" + what + ")";
    const int a = g->accessors[static_cast<size_t>(i)];
    // A sparse accessor replaces some elements with values stored elsewhere. Reading its base data
    // alone would give wrong geometry without notice, so it is refused.
    if (json_member(&g->doc, a, "sparse") >= 0) return g->fail(where + " is sparse: not supported");
    long long type = 0, count = 0, offset = 0;
    // The wide range for componentType just ensures that it fits an int; the caller's list decides
    // which values are accepted. A count of at least 1 keeps count - 1 below from going negative.
    if (!get_int(g, a, "componentType", where, 0, 1 << 30, true, &type) ||
        !get_int(g, a, "count", where, 1, max_count, true, &count) ||
        !get_int(g, a, "byteOffset", where, 0, static_cast<long long>(MODEL_MAX_FILE_BYTES), false,
                 &offset))
        return false;
    const std::string *type_name;
    if (!get_string(g, a, "type", where, &type_name)) return false;
    if (!type_name) return g->fail(where + ".type is missing");
    const int components = type_components(*type_name);
    bool type_ok = false, components_ok = false;
    for (int t : types) type_ok |= t == type;
    for (int c : component_counts) components_ok |= c == components;
    if (!type_ok || !components_ok)
        return g->fail(where + " has componentType " + std::to_string(type) + " and type '" +
                       type_name->substr(0, 20) + "', which " + what + " cannot have");
    const int normalized = json_member(&g->doc, a, "normalized");
    // Any value other than true, including one of the wrong type, counts as not normalized.
    out->normalized = normalized >= 0 && g->at(normalized).type == JSON_TRUE;
    out->count = static_cast<int>(count);
    out->components = components;
    out->component_type = static_cast<int>(type);
    // Bytes in one element: three floats make 3 * 4 = 12, two unsigned shorts 2 * 2 = 4.
    const size_t element = static_cast<size_t>(components * component_size(out->component_type));
    int view = -1;
    if (!get_index(g, a, "bufferView", where, g->views.size(), false, &view)) return false;
    // An accessor without a view stands for zeros under glTF's rules. The null pointer carries
    // that to read_float() and read_index(), which test it before computing an address.
    if (view < 0) {
        out->data = nullptr; // all zeros
        out->stride = element;
        return true;
    }
    const unsigned char *data;
    size_t length, stride;
    if (!view_bytes(g, view, &data, &length, &stride)) return false;
    // No stride means the elements follow each other directly. One smaller than an element would
    // make neighbours overlap, hence the refusal.
    if (stride == 0) stride = element;
    if (stride < element) return g->fail(where + ": its view's byteStride is less than an element");
    // The last element needs its own bytes but not a whole stride. Three 12-byte elements at
    // stride 32 need 2 * 32 + 12 = 76 bytes, not 96, so an interleaved attribute may end exactly
    // with its view.
    const unsigned long long needed = static_cast<unsigned long long>(offset) +
                                      stride * static_cast<unsigned long long>(count - 1) + element;
    if (needed > length)
        return g->fail(where + " needs " + std::to_string(needed) + " bytes of " +
                       indexed("bufferViews", static_cast<size_t>(view)) + ", which has " +
                       std::to_string(length));
    out->data = data + offset;
    out->stride = stride;
    return true;
}

// Building the value byte by byte works for unaligned data and on a host of either byte order. The
// bytes 34 12 (hex) give 0x12 first, then 0x1234. At most 4 bytes fit the result.
uint32_t read_le(const unsigned char *p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; k--) v = v << 8 | p[k];
    return v;
}

// Component c of element i as a float: floats as stored, normalized integers scaled to 0..1 (or
// -1..1) by one division, other integers converted.
float read_float(const AccessorView *a, int i, int c) {
    if (!a->data) return 0.0f;
    const int size = component_size(a->component_type);
    const unsigned char *p =
        a->data + a->stride * static_cast<size_t>(i) + static_cast<size_t>(c * size);
    const uint32_t raw = read_le(p, size);
    switch (a->component_type) {
    case COMPONENT_FLOAT: {
        float f;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    case COMPONENT_UNSIGNED_BYTE:
        return a->normalized ? static_cast<float>(raw) / 255.0f : static_cast<float>(raw);
    case COMPONENT_UNSIGNED_SHORT:
        return a->normalized ? static_cast<float>(raw) / 65535.0f : static_cast<float>(raw);
    case COMPONENT_BYTE: {
        // Narrowing to int8_t restores the sign that read_le() left out: a raw 128 becomes -128.
        const float v = static_cast<float>(static_cast<int8_t>(raw));
        if (!a->normalized) return v;
        const float f = v / 127.0f;
        // The signed range has one more negative value than positive: -128 / 127 is about -1.008,
        // so it is held at -1.
        return f < -1.0f ? -1.0f : f;
    }
    case COMPONENT_SHORT: {
        const float v = static_cast<float>(static_cast<int16_t>(raw));
        if (!a->normalized) return v;
        const float f = v / 32767.0f;
        return f < -1.0f ? -1.0f : f;
    }
    default:
        return static_cast<float>(raw);
    }
}

// Indices stay integers all the way. A float has 24 bits of precision, so index 16777217 would
// come back from read_float() as 16777216.
uint32_t read_index(const AccessorView *a, int i) {
    if (!a->data) return 0;
    const int size = component_size(a->component_type);
    return read_le(a->data + a->stride * static_cast<size_t>(i), size);
}

// The model's texture for image i, decoded once; -1 (with a warning) when it cannot be.
bool image_texture(Gltf *g, int i, int *out) {
    // A reference into the cache, so the assignments below are what later calls for this image
    // see.
    int &cached = g->image_texture[static_cast<size_t>(i)];
    if (cached != -2) {
        *out = cached;
        return true;
    }
    // Recorded before any attempt, so each early return with a warning leaves the image marked as
    // unusable. Materials sharing it are then drawn untextured without a second read or a repeated
    // warning.
    cached = -1;
    *out = -1;
    const std::string where = indexed("images", static_cast<size_t>(i));
    const int image = g->images[static_cast<size_t>(i)];
    const std::string *uri;
    if (!get_string(g, image, "uri", where, &uri)) return false;
    std::vector<unsigned char> bytes;
    const unsigned char *data = nullptr;
    size_t size = 0;
    std::string why;
    if (uri) {
        // An image that cannot be read costs the texture but not the model. Errors in the
        // document's own structure, such as a bad bufferView below, still fail the load.
        if (!model_read_reference(g->files, g->folder, *uri, true, &bytes, &why)) {
            g->model->warnings.push_back(g->name + ": " + where + ": " + why +
                                         "; drawn untextured");
            return true;
        }
        data = bytes.data();
        size = bytes.size();
    } else {
        int view = -1;
        if (!get_index(g, image, "bufferView", where, g->views.size(), false, &view)) return false;
        if (view < 0) return g->fail(where + " has neither a uri nor a bufferView");
        size_t stride;
        if (!view_bytes(g, view, &data, &size, &stride)) return false;
    }
    // Tested before decoding, so an image over the limit costs no decoding work.
    if (static_cast<int>(g->model->textures.size()) >= MODEL_MAX_TEXTURES) {
        g->model->warnings.push_back(g->name + ": " + where + ": more than " +
                                     std::to_string(MODEL_MAX_TEXTURES) +
                                     " textures; drawn untextured");
        return true;
    }
    ModelTexture texture;
    if (!model_texture_decode(data, size, &texture, &why)) {
        g->model->warnings.push_back(g->name + ": " + where + ": " + why + "; drawn untextured");
        return true;
    }
    // The index is taken before the push, when the size is still the position the new texture will
    // get.
    cached = static_cast<int>(g->model->textures.size());
    g->model->textures.push_back(std::move(texture));
    *out = cached;
    return true;
}

// Gives material i, read on its first use. The pointer stays valid for the rest of the load
// because material_info is sized once in load().
bool material(Gltf *g, int i, const MaterialInfo **out) {
    MaterialInfo &info = g->material_info[static_cast<size_t>(i)];
    *out = &info;
    if (info.texture != -2) return true;
    // Clears the -2 mark and sets the defaults, so each early return below leaves a usable entry:
    // white without a texture, or the factor without a texture.
    info = MaterialInfo{};
    const std::string where = indexed("materials", static_cast<size_t>(i));
    const int pbr =
        json_member(&g->doc, g->materials[static_cast<size_t>(i)], "pbrMetallicRoughness");
    if (pbr < 0) return true;
    if (g->at(pbr).type != JSON_OBJECT)
        return g->fail(where + ".pbrMetallicRoughness is not an object");
    float factor[4] = {1, 1, 1, 1};
    if (!get_floats(g, pbr, "baseColorFactor", where + ".pbrMetallicRoughness", 4, factor))
        return false;
    // Colours here have three components, so the factor's fourth number, alpha, is checked but not
    // kept.
    info.colour = {factor[0], factor[1], factor[2]};
    const int base = json_member(&g->doc, pbr, "baseColorTexture");
    if (base < 0) return true;
    const std::string base_where = where + ".pbrMetallicRoughness.baseColorTexture";
    if (g->at(base).type != JSON_OBJECT) return g->fail(base_where + " is not an object");
    int texture = -1;
    long long tex_coord = 0;
    if (!get_index(g, base, "index", base_where, g->textures.size(), true, &texture) ||
        !get_int(g, base, "texCoord", base_where, 0, 7, false, &tex_coord))
        return false;
    info.tex_coord = static_cast<int>(tex_coord);
    int source = -1;
    const std::string texture_where = indexed("textures", static_cast<size_t>(texture));
    if (!get_index(g, g->textures[static_cast<size_t>(texture)], "source", texture_where,
                   g->images.size(), false, &source))
        return false;
    // The source is optional in glTF, since an extension may name the image instead. The base
    // colour factor is kept and only the texture is dropped.
    if (source < 0) {
        g->model->warnings.push_back(g->name + ": " + texture_where +
                                     " has no PNG or JPEG source; drawn untextured");
        return true;
    }
    return image_texture(g, source, &info.texture);
}

// The cofactors of the upper 3 x 3 of m: a normal n goes to n x cofactors, the direction of n x
// inverse(m) transposed, whatever the determinant's size (and the lighting ignores its sign).
void normal_matrix(const Mat4 *m, float c[3][3]) {
    const auto &a = m->m;
    c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    c[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    c[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    c[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    c[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    c[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
}

// One primitive of a mesh, drawn once for the node whose world matrix is world.
bool primitive(Gltf *g, int prim, const std::string &where, const Mat4 *world) {
    // Triangle list is glTF's default. The modes kept are 4 for a list, 5 for a strip and 6 for a
    // fan.
    long long mode = 4;
    if (!get_int(g, prim, "mode", where, 0, 6, false, &mode)) return false;
    if (mode < 4) return true; // points and lines: nothing to fill
    const int attributes = json_member(&g->doc, prim, "attributes");
    if (attributes < 0 || g->at(attributes).type != JSON_OBJECT)
        return g->fail(where + ".attributes is missing or not an object");
    // -1 stays in place for whatever the primitive does not name, and the tests for >= 0 below
    // depend on it.
    int position = -1, normal = -1, colour = -1, material_index = -1, indices = -1;
    const std::string attr_where = where + ".attributes";
    if (!get_index(g, attributes, "POSITION", attr_where, g->accessors.size(), true, &position) ||
        !get_index(g, attributes, "NORMAL", attr_where, g->accessors.size(), false, &normal) ||
        !get_index(g, attributes, "COLOR_0", attr_where, g->accessors.size(), false, &colour) ||
        !get_index(g, prim, "material", where, g->materials.size(), false, &material_index) ||
        !get_index(g, prim, "indices", where, g->accessors.size(), false, &indices))
        return false;
    // Must live as long as info, which points at it when the primitive has no material.
    MaterialInfo plain;
    const MaterialInfo *info = &plain;
    if (material_index >= 0 && !material(g, material_index, &info)) return false;
    int uv = -1;
    // The material chooses the coordinate set, so it has to be read first. With texCoord 1 this
    // looks for TEXCOORD_1, and uv stays -1 if the primitive lacks it.
    const std::string uv_name = "TEXCOORD_" + std::to_string(info->tex_coord);
    if (!get_index(g, attributes, uv_name.c_str(), attr_where, g->accessors.size(), false, &uv))
        return false;

    AccessorView pos, nrm, col, tex, idx;
    // POSITION comes first because its count bounds the other attributes.
    if (!accessor(g, position, "POSITION", {COMPONENT_FLOAT}, {3}, MODEL_MAX_VERTICES, &pos))
        return false;
    const int n = pos.count;
    // The most indices whose whole triangles stay within the limit: one or two left over do not
    // make another triangle in a list. Strips and fans are held to the limit by
    // model_build_count() below.
    const long long max_indices = 3ll * MODEL_MAX_TRIANGLES + 2;
    if ((normal >= 0 && !accessor(g, normal, "NORMAL", {COMPONENT_FLOAT}, {3}, n, &nrm)) ||
        (colour >= 0 &&
         !accessor(g, colour, "COLOR_0",
                   {COMPONENT_FLOAT, COMPONENT_UNSIGNED_BYTE, COMPONENT_UNSIGNED_SHORT}, {3, 4}, n,
                   &col)) ||
        (uv >= 0 && !accessor(g, uv, uv_name,
                              {COMPONENT_FLOAT, COMPONENT_UNSIGNED_BYTE, COMPONENT_UNSIGNED_SHORT},
                              {2}, n, &tex)) ||
        (indices >= 0 &&
         !accessor(g, indices, "indices",
                   {COMPONENT_UNSIGNED_BYTE, COMPONENT_UNSIGNED_SHORT, COMPONENT_UNSIGNED_INT}, {1},
                   max_indices, &idx)))
        return false;
    // accessor() has already refused counts above n, so this catches shorter attributes. The loops
    // below read element i of each for every vertex up to n.
    for (const auto &[used, view, what] :
         {std::tuple{normal, &nrm, "NORMAL"}, std::tuple{colour, &col, "COLOR_0"},
          std::tuple{uv, &tex, "TEXCOORD"}})
        if (used >= 0 && view->count != n)
            return g->fail(where + ": " + what + " has " + std::to_string(view->count) +
                           " elements, POSITION " + std::to_string(n));

    // The corners, in triangle-list order.
    const int corner_count = indices >= 0 ? idx.count : n;
    std::vector<int> corners;
    // Corner k of the drawing order. Without indices the vertices are taken in order. An index
    // above INT_MAX turns negative here and is caught by the range test.
    auto corner = [&](int k) -> int {
        return indices >= 0 ? static_cast<int>(read_index(&idx, k)) : k;
    };
    // Seven corners make two triangles in a list, with one left over and ignored, but five in a
    // strip or fan. Fewer than three make none in any mode.
    long long triangles = mode == 4 ? corner_count / 3 : (corner_count >= 3 ? corner_count - 2 : 0);
    if (triangles == 0) return true;
    // With normals in the file, vertices can be shared through indices. Without them each triangle
    // needs its own three copies, as each carries that triangle's flat normal.
    const bool shared = normal >= 0;
    // Done before the large allocations, so that the limits apply first. A quad of 4 vertices and
    // 2 triangles counts 4 vertices with normals and 6 without.
    if (!model_build_count(&g->builder, shared ? n : 3 * triangles, triangles, g->error))
        return g->fail(where + ": " + *g->error);
    corners.reserve(static_cast<size_t>(3 * triangles));
    for (long long t = 0; t < triangles; t++) {
        int k[3];
        if (mode == 4) {
            k[0] = corner(static_cast<int>(3 * t));
            k[1] = corner(static_cast<int>(3 * t + 1));
            k[2] = corner(static_cast<int>(3 * t + 2));
        } else if (mode == 5) { // strips keep their winding: every other triangle swaps two
            // The strip 0 1 2 3 gives 0 1 2 and then 1 3 2. Left as 1 2 3, the second triangle
            // would face the other way.
            const int a = corner(static_cast<int>(t)), b = corner(static_cast<int>(t + 1)),
                      c = corner(static_cast<int>(t + 2));
            k[0] = a;
            k[1] = t % 2 ? c : b;
            k[2] = t % 2 ? b : c;
        } else {
            // All the triangles of a fan share its first corner: 0 1 2 3 gives 0 1 2 and 0 2 3.
            k[0] = corner(0);
            k[1] = corner(static_cast<int>(t + 1));
            k[2] = corner(static_cast<int>(t + 2));
        }
        for (int v : k) {
            // Must pass before placed is indexed with these values. The cast back to unsigned
            // shows the index as the file has it, so 4294967295 is not reported as -1.
            if (v < 0 || v >= n)
                return g->fail(where + ": index " + std::to_string(static_cast<uint32_t>(v)) +
                               " is out of range (" + std::to_string(n) + " vertices)");
            corners.push_back(v);
        }
    }

    // The vertices, placed by the node's world matrix.
    std::vector<Vertex> placed(static_cast<size_t>(n));
    // Left empty for flat shading, where the normals are computed per triangle further down.
    std::vector<Vec4> normals(shared ? static_cast<size_t>(n) : 0);
    float cof[3][3];
    normal_matrix(world, cof);
    std::string why;
    // Covers all vertices, including those no index uses, so a bad value in an unused one also
    // fails the load.
    for (int i = 0; i < n; i++) {
        Vertex &v = placed[static_cast<size_t>(i)];
        const Vec4 p = {read_float(&pos, i, 0), read_float(&pos, i, 1), read_float(&pos, i, 2), 1};
        // Checked before and after placing, so that the message tells a bad coordinate in the file
        // from one that the node's transform pushed past the limit.
        if (!model_position_ok(&p, &why))
            return g->fail(where + ": POSITION " + std::to_string(i) + ": " + why);
        mat4_apply(&v.pos, &p, world);
        // A node's matrix may hold anything in its last column, so w is set rather than taken from
        // the product.
        v.pos.w = 1;
        if (!model_position_ok(&v.pos, &why))
            return g->fail(where + ": POSITION " + std::to_string(i) +
                           " placed by its node: " + why);
        if (uv >= 0) v.uv = {read_float(&tex, i, 0), read_float(&tex, i, 1)};
        Color c = {1, 1, 1};
        if (colour >= 0)
            c = {read_float(&col, i, 0), read_float(&col, i, 1), read_float(&col, i, 2)};
        // glTF multiplies the vertex colour by the base colour factor. Without COLOR_0 the white
        // default leaves the factor unchanged.
        v.color = {info->colour.r * c.r, info->colour.g * c.g, info->colour.b * c.b};
        v.rhw = 1;
        if (shared) {
            const float x = read_float(&nrm, i, 0), y = read_float(&nrm, i, 1),
                        z = read_float(&nrm, i, 2);
            if (!finite(x) || !finite(y) || !finite(z))
                return g->fail(where + ": NORMAL " + std::to_string(i) + " is not finite");
            // A row vector times the cofactors. The translation is left out because a direction
            // has no position, and the length is restored by model_unit_normal().
            const Vec4 placed_normal = {x * cof[0][0] + y * cof[1][0] + z * cof[2][0],
                                        x * cof[0][1] + y * cof[1][1] + z * cof[2][1],
                                        x * cof[0][2] + y * cof[1][2] + z * cof[2][2], 0};
            normals[static_cast<size_t>(i)] = model_unit_normal(placed_normal);
        }
        if (colour >= 0 && (!finite(c.r) || !finite(c.g) || !finite(c.b)))
            return g->fail(where + ": COLOR_0 " + std::to_string(i) + " is not finite");
        if (uv >= 0 && (!finite(v.uv.u) || !finite(v.uv.v)))
            return g->fail(where + ": " + uv_name + " " + std::to_string(i) + " is not finite");
    }

    // Fetched after the checks, so a refused primitive adds nothing. The pointer leads into the
    // builder's vector of parts and must not be kept for the next primitive, which may add one.
    ModelBuildPart *part = model_build_part(&g->builder, info->texture);
    if (shared) {
        // Earlier primitives with the same texture already have vertices in this part, so indices
        // are shifted past them. With 24 present, corner 3 becomes 27.
        const int first = static_cast<int>(part->vertices.size());
        part->vertices.insert(part->vertices.end(), placed.begin(), placed.end());
        part->normals.insert(part->normals.end(), normals.begin(), normals.end());
        for (int c : corners) part->indices.push_back(first + c);
    } else {
        for (size_t t = 0; t < corners.size(); t += 3) {
            const Vertex &a = placed[static_cast<size_t>(corners[t])];
            const Vertex &b = placed[static_cast<size_t>(corners[t + 1])];
            const Vertex &c = placed[static_cast<size_t>(corners[t + 2])];
            // The corners are already in world space, so the normal needs no further transform. A
            // triangle without area keeps its place with a zero normal.
            const Vec4 face = model_face_normal(&a.pos, &b.pos, &c.pos);
            for (const Vertex *v : {&a, &b, &c}) {
                // The size before the push is the index of the vertex about to be added, so this
                // line has to come first.
                part->indices.push_back(static_cast<int>(part->vertices.size()));
                part->vertices.push_back(*v);
                part->normals.push_back(face);
            }
        }
    }
    return true;
}

// The local matrix of a node: its matrix, or scale, then rotation, then translation.
bool node_matrix(Gltf *g, int node, const std::string &where, Mat4 *out) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A matrix takes precedence: the separate translation, rotation and scale are then not looked
    // at.
    if (json_member(&g->doc, node, "matrix") >= 0) {
        // Column-major for column vectors is row-major for our row vectors: the same 16 numbers.
        if (!get_floats(g, node, "matrix", where, 16, m)) return false;
        // Numbers 12 to 14, the translation, land in row 3, the same row the other branch fills.
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) out->m[r][c] = m[4 * r + c];
        return true;
    }
    float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    if (!get_floats(g, node, "translation", where, 3, t) ||
        !get_floats(g, node, "rotation", where, 4, q) || !get_floats(g, node, "scale", where, 3, s))
        return false;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation of the unit quaternion (x, y, z, w), written for row vectors.
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    // A quarter turn about z has z = w = 0.7071, so zz and wz are both 0.5. Row 0 becomes (0, 1,
    // 0), which takes the x axis to the y axis.
    const float r[3][3] = {{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)},
                           {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)},
                           {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)}};
    mat4_identity(out);
    // Scaling whole rows applies the scale before the rotation, because component i of a row
    // vector multiplies row i.
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 3; c++) out->m[row][c] = s[row] * r[row][c];
    out->m[3][0] = t[0];
    out->m[3][1] = t[1];
    out->m[3][2] = t[2];
    return true;
}

// Draws the node tree from each root, parents before children, every node at most once.
bool walk_nodes(Gltf *g, const std::vector<int> &roots) {
    // Set when a node is taken from the stack. As a second visit is an error, this also guarantees
    // that the walk ends on a graph with a loop.
    std::vector<char> reached(g->nodes.size(), 0);
    struct Pending {
        int node;
        Mat4 parent;
    };
    // An explicit stack keeps a very deep hierarchy from exhausting the call stack. Each entry
    // carries its parent's world matrix, so nothing has to be undone on the way back up.
    std::vector<Pending> stack;
    Mat4 identity;
    mat4_identity(&identity);
    // Pushed in reverse so that the first root is popped first. Parts are made in order of first
    // use, so this order shows in the model.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, identity});
    while (!stack.empty()) {
        // Copied rather than referenced, because the entry is popped at once and later pushes may
        // move the stack's storage.
        const Pending p = stack.back();
        stack.pop_back();
        const std::string where = indexed("nodes", static_cast<size_t>(p.node));
        // If nodes 1 and 2 both list node 3 as a child, the second arrival fails. So does a scene
        // that lists both a node and one of its descendants.
        if (reached[static_cast<size_t>(p.node)])
            return g->fail(where + " is reached twice: the node graph loops or shares a node");
        reached[static_cast<size_t>(p.node)] = 1;
        const int node = g->nodes[static_cast<size_t>(p.node)];
        Mat4 local, world;
        if (!node_matrix(g, node, where, &local)) return false;
        // With row vectors the local transform stands on the left, so it acts first and the
        // parent's after it.
        mat4_mul(&world, &local, &p.parent);
        int mesh = -1;
        if (!get_index(g, node, "mesh", where, g->meshes.size(), false, &mesh)) return false;
        if (mesh >= 0) {
            std::vector<int> prims;
            const std::string mesh_where = indexed("meshes", static_cast<size_t>(mesh));
            if (!object_list(g, g->meshes[static_cast<size_t>(mesh)], "primitives",
                             mesh_where + ".", &prims))
                return false;
            // Every primitive drawn costs a visit, even one without a triangle; bounded so that
            // a file cannot ask for a mesh of many primitives under many nodes.
            g->primitives_drawn += static_cast<long long>(prims.size());
            if (g->primitives_drawn > MODEL_MAX_TRIANGLES)
                return g->fail("more than " + std::to_string(MODEL_MAX_TRIANGLES) +
                               " primitives to draw");
            for (size_t k = 0; k < prims.size(); k++)
                if (!primitive(g, prims[k], mesh_where + ".primitives[" + std::to_string(k) + "]",
                               &world))
                    return false;
        }
        const int children = json_member(&g->doc, node, "children");
        if (children < 0) continue;
        if (g->at(children).type != JSON_ARRAY) return g->fail(where + ".children is not an array");
        std::vector<int> kids;
        int k = 0;
        // The children are checked in full before any is pushed. A valid index here is what lets
        // the loop above use p.node without a test.
        for (int m = g->at(children).first; m >= 0; m = g->at(m).next, k++) {
            long long child;
            const JsonValue &value = g->at(m);
            if (value.type != JSON_NUMBER ||
                !decimal_to_int(value.text.data(), value.text.data() + value.text.size(), 0,
                                static_cast<long long>(g->nodes.size()) - 1, &child))
                return g->fail(where + ".children[" + std::to_string(k) +
                               "] is not the index of a node");
            kids.push_back(static_cast<int>(child));
        }
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, world});
    }
    return true;
}

bool load(Gltf *g, const unsigned char *text, size_t size) {
    std::string why;
    // Recognised by its byte order mark in either order, to give a clearer message than the JSON
    // parser's.
    if (size >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF)))
        return g->fail("UTF-16 text: expected UTF-8 JSON");
    if (!json_parse(reinterpret_cast<const char *>(text), size, &g->doc, &why))
        return g->fail("not valid JSON: " + why);
    const int root = 0;
    if (g->at(root).type != JSON_OBJECT) return g->fail("the JSON document is not an object");
    const int asset = json_member(&g->doc, root, "asset");
    const std::string *version = nullptr;
    if (asset < 0 || g->at(asset).type != JSON_OBJECT) return g->fail("no asset object: not glTF");
    if (!get_string(g, asset, "version", "asset", &version)) return false;
    // Finding the text at position 0 means the version starts with it: 2.0 and 2.1 pass, 1.0 and
    // 20 do not.
    if (!version || version->rfind("2.", 0) != 0)
        return g->fail("asset.version is not 2.x: only glTF 2.0 is read");
    // A file that requires an extension may keep its geometry or images where this code would not
    // find them, so it is refused by the name of the first one. Extensions that are used but not
    // required are not looked at.
    const int required = json_member(&g->doc, root, "extensionsRequired");
    if (required >= 0 && g->at(required).type == JSON_ARRAY && g->at(required).count > 0) {
        const int first = g->at(required).first;
        const std::string name = g->at(first).type == JSON_STRING ? g->at(first).text : "?";
        return g->fail("requires the extension '" + name.substr(0, 60) + "', which is not read");
    }
    // All the lists are read before the walk, since the index checks need their sizes.
    if (!object_list(g, root, "nodes", "", &g->nodes) ||
        !object_list(g, root, "meshes", "", &g->meshes) ||
        !object_list(g, root, "accessors", "", &g->accessors) ||
        !object_list(g, root, "bufferViews", "", &g->views) ||
        !object_list(g, root, "buffers", "", &g->buffers) ||
        !object_list(g, root, "materials", "", &g->materials) ||
        !object_list(g, root, "textures", "", &g->textures) ||
        !object_list(g, root, "images", "", &g->images))
        return false;
    g->buffer_data.resize(g->buffers.size());
    g->buffer_loaded.assign(g->buffers.size(), false);
    // -2 marks an entry not yet read in both of these caches. It must differ from -1, which is a
    // final answer meaning no texture.
    g->image_texture.assign(g->images.size(), -2);
    g->material_info.assign(g->materials.size(), MaterialInfo{{1, 1, 1}, -2, 0});

    // The roots: the default scene's nodes, else the first scene's, else every node no other
    // node names as a child.
    std::vector<int> scenes, roots;
    if (!object_list(g, root, "scenes", "", &scenes)) return false;
    // The fallback that get_index() keeps when the document names no default scene: the first
    // scene, or -1 to choose the roots from the node list.
    int scene = scenes.empty() ? -1 : 0;
    if (!get_index(g, root, "scene", "the document", scenes.size(), false, &scene)) return false;
    if (scene >= 0) {
        const std::string where = indexed("scenes", static_cast<size_t>(scene));
        const int list = json_member(&g->doc, scenes[static_cast<size_t>(scene)], "nodes");
        if (list >= 0) {
            if (g->at(list).type != JSON_ARRAY) return g->fail(where + ".nodes is not an array");
            int k = 0;
            for (int m = g->at(list).first; m >= 0; m = g->at(m).next, k++) {
                long long node;
                const JsonValue &value = g->at(m);
                // The test for an empty list comes first because the range would otherwise be 0 to
                // -1.
                if (g->nodes.empty() || value.type != JSON_NUMBER ||
                    !decimal_to_int(value.text.data(), value.text.data() + value.text.size(), 0,
                                    static_cast<long long>(g->nodes.size()) - 1, &node))
                    return g->fail(where + ".nodes[" + std::to_string(k) +
                                   "] is not the index of a node");
                roots.push_back(static_cast<int>(node));
            }
        }
    } else {
        std::vector<char> is_child(g->nodes.size(), 0);
        for (int node : g->nodes) {
            const int children = json_member(&g->doc, node, "children");
            // Malformed children are passed over here. This pass just looks for roots, and
            // walk_nodes() reports the error if it reaches the node.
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
        // With nodes 0 to 2 and node 0 listing 2 as its child, the roots are 0 and 1. If each node
        // is some node's child, as in a closed loop, there are none and the load ends without a
        // triangle.
        for (size_t i = 0; i < g->nodes.size(); i++)
            if (!is_child[i]) roots.push_back(static_cast<int>(i));
    }
    if (!walk_nodes(g, roots)) return false;
    // Comes last because it moves the gathered parts out of the builder.
    if (!model_build_finish(&g->builder, g->model, &why)) return g->fail(why);
    return true;
}

void gltf_begin(Gltf *g, Model *model, const std::string &name, const ModelFiles *files,
                std::string *error) {
    g->model = model;
    g->name = name;
    g->folder = model_folder_of(name);
    g->files = files;
    g->error = error;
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
    gltf_begin(&g, model, name, files, error);
    return run(&g, bytes, size);
}

bool model_load_glb(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                    const ModelFiles *files, std::string *error) {
    *model = Model{};
    Gltf g;
    gltf_begin(&g, model, name, files, error);
    g.binary = true;
    // The size test has to come first, because the next lines read the 12-byte header.
    if (size < 12 || read_le(bytes, 4) != 0x46546C67u) return g.fail("not a binary glTF file");
    if (read_le(bytes + 4, 4) != 2)
        return g.fail("binary glTF version " + std::to_string(read_le(bytes + 4, 4)) +
                      ": only version 2 is read");
    const uint32_t length = read_le(bytes + 8, 4);
    // A file longer than its header says is accepted. From here on length, not size, is the limit,
    // so bytes after it are not read.
    if (length > size)
        return g.fail("cut short: the header says " + std::to_string(length) +
                      " bytes, the file has " + std::to_string(size));
    // 20 bytes are the 12-byte header and one 8-byte chunk header, the least that can hold a JSON
    // chunk.
    if (length < 20) return g.fail("no JSON chunk");
    const unsigned char *json = nullptr;
    size_t json_size = 0;
    size_t at = 12;
    // at stays within length, as each chunk is checked before it is stepped over. Fewer than 8
    // bytes left at the end cannot hold a chunk header and are ignored.
    for (int chunk = 0; at + 8 <= length; chunk++) {
        const uint32_t chunk_length = read_le(bytes + at, 4);
        const uint32_t type = read_le(bytes + at + 4, 4);
        // The loop's condition keeps the subtraction from wrapping. With length 100 and at 12, a
        // chunk may hold up to 80 bytes.
        if (chunk_length > length - at - 8)
            return g.fail("chunk " + std::to_string(chunk) + " runs past the end of the file");
        const unsigned char *data = bytes + at + 8;
        if (chunk == 0) {
            if (type != 0x4E4F534Au) return g.fail("the first chunk is not JSON");
            json = data;
            json_size = chunk_length;
        } else if (chunk == 1 && type == 0x004E4942u) {
            // Points into the caller's bytes without copying; buffer_bytes() copies them if the
            // first buffer needs them. The chunk counts only in second place, and other chunks are
            // skipped.
            g.bin = data;
            g.bin_size = chunk_length;
        }
        at += 8 + static_cast<size_t>(chunk_length);
    }
    if (!json) return g.fail("no JSON chunk");
    // Runs after all the chunks have been seen, so bin is in place before the JSON's buffers ask
    // for it.
    return run(&g, json, json_size);
}

} // namespace orrelin
