// Wavefront OBJ with its MTL files: positions (with a colour after them where the file writes
// one), texture coordinates, normals, faces of three corners or more (convex ones fanned from the
// first corner, concave ones clipped ear by ear), materials with a diffuse colour (Kd), a diffuse
// texture (map_Kd, with its -clamp, -o and -s) and an opacity (d, or Tr = 1 - d).
#include <cstdint>
#include <map>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/decimal.h"
#include "model/model.h"
#include "model/model_build.h"
#include "model/model_paths.h"
#include "model/model_sources.h"
#include "model/model_text.h"

namespace orrelin {

namespace {

struct ObjMaterial {
    Color colour = {1, 1, 1};
    int texture = -1; // index into the model's textures
    ModelSampler sampler;
    // map_Kd's -s and -o: a corner's vt becomes vt * scale + offset, before v is turned.
    float scale[2] = {1, 1};
    float offset[2] = {0, 0};
    ModelMaterial surface; // both faces drawn, lit; alpha from d or Tr
};

struct Corner {
    int v, vt, vn; // 0-based; vt and vn -1 where absent
};

// The material is part of the key because corner_vertex bakes its Kd into the vertex colour, while
// parts are asked for by texture alone. Two untextured materials, one red and one blue, can land
// in the same part, and without this field a corner they share would keep whichever colour came
// first.
struct CornerKey {
    int v, vt, vn, material;
    bool operator==(const CornerKey &o) const {
        return v == o.v && vt == o.vt && vn == o.vn && material == o.material;
    }
};

struct CornerHash {
    size_t operator()(const CornerKey &k) const {
        // The casts through uint32_t turn an absent index, -1, into 0xFFFFFFFF instead of
        // sign-extending it over the upper half of the hash.
        uint64_t h = static_cast<uint32_t>(k.v);
        // Multiplication binds before ^, so each step scales everything gathered so far and then
        // mixes in the next field. That makes the order count: v 1 with vt 2 hashes differently
        // from v 2 with vt 1.
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.vt);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.vn);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.material);
        // Multiplying only carries information upwards, so the low bits would depend on the low
        // bits of the fields alone; the shift folds higher bits back down.
        return static_cast<size_t>(h ^ h >> 29);
    }
};

struct ObjLoader {
    Model *model = nullptr;
    std::string name;   // the OBJ's path, for messages
    std::string folder; // where the names it holds resolve
    std::string *error = nullptr;
    ModelSources sources;

    std::vector<Vec4> positions;
    std::vector<Color> colours; // one per position, white where the file gives none
    std::vector<TexCoord> uvs;
    std::vector<Vec4> normals;
    std::vector<ObjMaterial> materials; // 0: the default, white and untextured
    std::map<std::string, int, std::less<>> material_names;
    std::vector<std::string> libraries; // the MTL files read, each once
    int material = 0;
    std::map<std::string, int, std::less<>> unknown_materials; // usemtl names warned of, once
    bool library_unread = false; // a material library was missing: its warning says enough
    ModelBuilder builder;
    std::vector<int> ring;        // the corners of a face still to clip, reused face to face
    std::vector<float> projected; // their positions in the face's plane, u and v
    std::vector<int> clipped;     // the triangles clipped so far, three corners each
    long long clip_steps = 0;     // corners tested against ears so far, in all faces
    bool fan_warned = false;      // of a concave face fanned: once a load, however many
    // The vertex each corner key became, per part.
    std::vector<std::unordered_map<CornerKey, int, CornerHash>> shared;

    // Returns false so that a reader can report and stop in one statement.
    bool fail(const std::string &file, int line, const std::string &what) {
        *error = file + ": line " + std::to_string(line) + ": " + what;
        return false;
    }
};

bool read_float(std::string_view word, float *out) {
    return decimal_to_float(word.data(), word.data() + word.size(), out);
}

bool finite(float f) {
    // Infinity minus infinity and NaN minus NaN are both NaN, which compares unequal to 0.
    // Compiler options that assume finite arithmetic may fold this test to true.
    return f - f == 0.0f;
}

// Numbers from words[first] on, count of them; false on a word that is not a finite number.
bool read_floats(const std::vector<std::string_view> &words, size_t first, size_t count, float *out,
                 std::string *why) {
    // The caller must have checked that words holds first + count entries, and out must have room
    // for count. On failure the numbers before the bad word are already written.
    for (size_t i = 0; i < count; i++) {
        if (!read_float(words[first + i], &out[i])) {
            *why = text_quoted(words[first + i]) + " is not a number";
            return false;
        }
        if (!finite(out[i])) {
            *why = text_quoted(words[first + i]) + " is not a finite float";
            return false;
        }
    }
    return true;
}

// The texture a map names, read and decoded once however many materials and spellings name it.
int texture_for(ObjLoader *obj, const std::string &mtl_folder, std::string_view reference) {
    std::string path, why;
    if (!model_resolve(mtl_folder, std::string(reference), false, &path, &why)) {
        obj->model->warnings.push_back("texture " + why + "; drawn untextured");
        return -1;
    }
    int texture = -1;
    if (model_sources_known_texture(&obj->sources, path, &texture)) return texture;
    std::vector<unsigned char> bytes;
    if (!model_sources_read(&obj->sources, path, &bytes, &why)) {
        model_sources_texture_failed(&obj->sources, path);
    } else {
        texture = model_sources_texture(&obj->sources, path, bytes.data(), bytes.size(), &why);
    }
    if (texture < 0) obj->model->warnings.push_back(path + ": " + why + "; drawn untextured");
    return texture;
}

// The options map_Kd may have before its file name, and how many words follow each: at least
// min, at most max (numbers, or on / off where on_off is set, or one word where word is set).
struct MapOption {
    std::string_view name;
    int min, max;
    bool on_off, word;
};
constexpr MapOption map_options[] = {
    {"-clamp", 1, 1, true, false},   {"-o", 1, 3, false, false},
    {"-s", 1, 3, false, false},      {"-blendu", 1, 1, true, false},
    {"-blendv", 1, 1, true, false},  {"-cc", 1, 1, true, false},
    {"-bm", 1, 1, false, false},     {"-boost", 1, 1, false, false},
    {"-mm", 2, 2, false, false},     {"-t", 1, 3, false, false},
    {"-texres", 1, 1, false, false}, {"-imfchan", 1, 1, false, true},
};

// Reads map_Kd's options from words[*i] on into *material, leaving *i at the first word of the
// file name. An option or value not known is a warning in *warnings, and skipped.
void map_kd_options(const std::vector<std::string_view> &words, size_t *i, ObjMaterial *material,
                    std::vector<std::string> *warnings) {
    size_t at = *i;
    while (at < words.size() && words[at].size() > 1 && words[at][0] == '-') {
        const std::string_view name = words[at++];
        const MapOption *option = nullptr;
        for (const MapOption &known : map_options)
            if (known.name == name) option = &known;
        float numbers[3] = {0, 0, 0};
        int count = 0;
        bool bad = false;
        if (!option) {
            // Its arguments are taken to be the numbers and on / off words after it.
            warnings->push_back("map_Kd option " + text_quoted(name) + " is not known; skipped");
            while (at < words.size() &&
                   (read_float(words[at], &numbers[0]) || words[at] == "on" || words[at] == "off"))
                at++;
            continue;
        }
        std::string_view value;
        while (count < option->max && at + 1 < words.size()) {
            const std::string_view word = words[at];
            if (option->word) {
                value = word;
            } else if (option->on_off) {
                value = word;
                bad = word != "on" && word != "off";
            } else {
                float f;
                if (!read_float(word, &f)) break;
                if (!finite(f)) {
                    value = word;
                    bad = true;
                }
                numbers[count] = f;
            }
            at++;
            count++;
            if (option->on_off || option->word) break;
        }
        if (count < option->min || bad) {
            warnings->push_back("map_Kd option " + std::string(name) + " has " +
                                (bad ? text_quoted(value) : std::string("too few values")) +
                                "; skipped");
            continue;
        }
        if (name == "-clamp") {
            const int wrap = value == "on" ? WRAP_CLAMP : WRAP_REPEAT;
            material->sampler.wrap_u = material->sampler.wrap_v = wrap;
        } else if (name == "-o" || name == "-s") {
            // Absent values are 0 for the offset and 1 for the scale; w is not used.
            float *target = name == "-o" ? material->offset : material->scale;
            target[0] = numbers[0];
            target[1] = count >= 2 ? numbers[1] : (name == "-o" ? 0.0f : 1.0f);
        }
    }
    *i = at;
}

// One MTL file: its materials join the loader's table. A file that cannot be read is a warning.
bool load_mtl(ObjLoader *obj, std::string_view reference) {
    std::string path, why;
    if (!model_resolve(obj->folder, std::string(reference), false, &path, &why)) {
        obj->model->warnings.push_back("material library " + why + "; its materials are white");
        obj->library_unread = true;
        return true;
    }
    for (const std::string &read : obj->libraries)
        if (read == path) return true;
    if (obj->libraries.size() >= MODEL_MAX_TEXTURES) {
        obj->model->warnings.push_back(path + ": more than " + std::to_string(MODEL_MAX_TEXTURES) +
                                       " material libraries; its materials are white");
        obj->library_unread = true;
        return true;
    }
    obj->libraries.push_back(path);
    std::vector<unsigned char> bytes;
    if (!model_sources_read(&obj->sources, path, &bytes, &why)) {
        obj->model->warnings.push_back(path + ": " + why + "; its materials are white");
        obj->library_unread = true;
        return true;
    }
    TextLines lines;
    if (!text_begin(&lines, bytes.data(), bytes.size(), &why)) {
        *obj->error = path + ": " + why;
        return false;
    }
    const std::string mtl_folder = model_folder_of(path);
    std::vector<std::string_view> words;
    std::string_view line;
    int current = -1;
    while (text_next(&lines, &line, &why)) {
        text_words(line, &words);
        if (words.empty()) continue;
        const std::string_view key = words[0];
        if (key == "newmtl") {
            const std::string material(words.size() < 2 ? std::string_view{}
                                                        : text_rest(line, key));
            if (material.empty())
                obj->model->warnings.push_back(path + ": line " + std::to_string(lines.number) +
                                               ": newmtl without a name; read as the material "
                                               "named \"\"");
            if (obj->materials.size() >= 65536)
                return obj->fail(path, lines.number, "more than 65536 materials");
            current = static_cast<int>(obj->materials.size());
            obj->materials.push_back({});
            obj->material_names[material] = current;
        } else if (key == "Kd") {
            if (current < 0) return obj->fail(path, lines.number, "Kd before any newmtl");
            float c[3];
            if (words.size() >= 2 && (words[1] == "spectral" || words[1] == "xyz")) continue;
            if (words.size() != 2 && words.size() != 4)
                return obj->fail(path, lines.number, "Kd needs 1 or 3 numbers");
            if (!read_floats(words, 1, words.size() - 1, c, &why))
                return obj->fail(path, lines.number, why);
            if (words.size() == 2) c[1] = c[2] = c[0];
            obj->materials[current].colour = {c[0], c[1], c[2]};
        } else if (key == "d" || key == "Tr") {
            if (current < 0)
                return obj->fail(path, lines.number, std::string(key) + " before any newmtl");
            // "d -halo 0.5" keeps the number last; the halo is not drawn.
            float value;
            if (words.size() < 2 || !read_floats(words, words.size() - 1, 1, &value, &why))
                return obj->fail(path, lines.number,
                                 std::string(key) + " needs a number" +
                                     (why.empty() ? std::string() : ": " + why));
            if (!(value >= 0.0f && value <= 1.0f)) {
                obj->model->warnings.push_back(path + ": line " + std::to_string(lines.number) +
                                               ": " + std::string(key) +
                                               " is not within 0 .. 1; taken as opaque");
                value = key == "d" ? 1.0f : 0.0f;
            }
            ModelMaterial &surface = obj->materials[current].surface;
            surface.alpha = key == "d" ? value : 1.0f - value;
            // Any opacity below 1 blends, as OBJ viewers draw dissolve.
            surface.alpha_mode = surface.alpha < 1.0f ? MODEL_ALPHA_BLEND : MODEL_ALPHA_OPAQUE;
        } else if (key == "map_Kd") {
            if (current < 0) return obj->fail(path, lines.number, "map_Kd before any newmtl");
            // Options come first ("-s 1 1 1", "-clamp on"); the name is what follows them.
            size_t i = 1;
            std::vector<std::string> warnings;
            ObjMaterial &material = obj->materials[current];
            material.sampler = ModelSampler{};
            material.scale[0] = material.scale[1] = 1;
            material.offset[0] = material.offset[1] = 0;
            map_kd_options(words, &i, &material, &warnings);
            for (const std::string &warning : warnings)
                obj->model->warnings.push_back(path + ": line " + std::to_string(lines.number) +
                                               ": " + warning);
            if (i >= words.size()) return obj->fail(path, lines.number, "map_Kd without a file");
            // The name is the rest of the line, spaces and all.
            const std::string_view file = text_rest(line, words[i - 1]);
            obj->materials[current].texture = texture_for(obj, mtl_folder, file);
        }
    }
    if (!why.empty()) {
        *obj->error = path + ": " + why;
        return false;
    }
    return true;
}

// A face corner "v", "v/vt", "v//vn" or "v/vt/vn"; indices from 1, or negative from the end.
bool read_corner(ObjLoader *obj, std::string_view word, Corner *c, std::string *why) {
    const size_t counts[3] = {obj->positions.size(), obj->uvs.size(), obj->normals.size()};
    const char *names[3] = {"position", "texture coordinate", "normal"};
    int out[3] = {-1, -1, -1};
    // The shape first, so that a corner of four fields is named as such, not by an index in it.
    size_t slashes = 0;
    for (char ch : word) slashes += ch == '/';
    if (slashes > 2) {
        *why = text_quoted(word) + " is not a face corner";
        return false;
    }
    size_t start = 0;
    for (int field = 0; field < 3; field++) {
        size_t slash = word.find('/', start);
        std::string_view text = word.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (field == 0 || !text.empty()) {
            long long index;
            if (!decimal_to_int(text.data(), text.data() + text.size(), -(1ll << 40), 1ll << 40,
                                &index) ||
                index == 0) {
                *why = text_quoted(word) + " is not a face corner";
                return false;
            }
            const long long n = static_cast<long long>(counts[field]);
            const long long resolved = index > 0 ? index - 1 : n + index;
            if (resolved < 0 || resolved >= n) {
                *why = std::string(names[field]) + " index " + std::to_string(index) +
                       " is out of range (" + std::to_string(n) + " so far)";
                return false;
            }
            out[field] = static_cast<int>(resolved);
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    *c = {out[0], out[1], out[2]};
    return true;
}

Vertex corner_vertex(const ObjLoader *obj, const Corner &c) {
    const Color &k = obj->materials[obj->material].colour;
    const Color &vc = obj->colours[c.v];
    Vertex v{};
    v.pos = obj->positions[c.v];
    if (c.vt >= 0) {
        const ObjMaterial &m = obj->materials[obj->material];
        const float u = obj->uvs[c.vt].u * m.scale[0] + m.offset[0];
        const float t = obj->uvs[c.vt].v * m.scale[1] + m.offset[1];
        v.uv = {u, 1.0f - t};
    }
    v.color = {k.r * vc.r, k.g * vc.g, k.b * vc.b, obj->materials[obj->material].surface.alpha};
    v.rhw = 1;
    return v;
}

// The triangle a, b, c: corners with normals share their vertex with every other use of the same
// position, coordinate, normal and material; a triangle with a corner without one gets its own
// three vertices with the face's normal.
void add_triangle(ObjLoader *obj, const Corner &a, const Corner &b, const Corner &c) {
    const ObjMaterial &material = obj->materials[obj->material];
    ModelBuildPart *part =
        model_build_part(&obj->builder, material.texture, &material.sampler, &material.surface);
    const size_t part_index = static_cast<size_t>(part - obj->builder.parts.data());
    if (obj->shared.size() <= part_index) obj->shared.resize(part_index + 1);
    const Corner *corners[3] = {&a, &b, &c};
    if (a.vn >= 0 && b.vn >= 0 && c.vn >= 0) {
        for (const Corner *corner : corners) {
            const CornerKey key = {corner->v, corner->vt, corner->vn, obj->material};
            auto [at, added] =
                obj->shared[part_index].try_emplace(key, static_cast<int>(part->vertices.size()));
            if (added) {
                part->vertices.push_back(corner_vertex(obj, *corner));
                part->normals.push_back(obj->normals[corner->vn]);
            }
            part->indices.push_back(at->second);
        }
        return;
    }
    const Vec4 n =
        model_face_normal(&obj->positions[a.v], &obj->positions[b.v], &obj->positions[c.v]);
    for (const Corner *corner : corners) {
        part->indices.push_back(static_cast<int>(part->vertices.size()));
        part->vertices.push_back(corner_vertex(obj, *corner));
        part->normals.push_back(n);
    }
}

// The turn at b of the path a, b, c in the face's plane: positive counter-clockwise.
float turn(const float *a, const float *b, const float *c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Corners that ear clipping takes on, and the corner tests it may make in one load: clipping a
// face costs up to the cube of its corners, so past either the face is fanned, with a warning.
constexpr size_t OBJ_MAX_CLIPPED_CORNERS = 1024;
constexpr long long OBJ_MAX_CLIP_STEPS = 1ll << 25;
static_assert(OBJ_MAX_CLIPPED_CORNERS == 1024, "the warning names the number");

// Ear clipping of the face's corners projected into obj->projected, counter-clockwise: each
// round takes, from the start of the remaining ring, the first corner that turns
// counter-clockwise and whose triangle with its two neighbours holds no other remaining corner
// (on its edges counts as in; a corner at the same place as one of the three does not), and
// cuts it off. Null when done, else why not: a round found no such corner (the face crosses
// itself), or the load's corner tests ran out.
const char *clip_ears(ObjLoader *obj, size_t n) {
    obj->ring.resize(n);
    for (size_t i = 0; i < n; i++) obj->ring[i] = static_cast<int>(i);
    obj->clipped.clear();
    const float *p = obj->projected.data();
    auto at = [&](int corner) { return p + 2 * static_cast<size_t>(corner); };
    auto same = [&](int a, int b) { return at(a)[0] == at(b)[0] && at(a)[1] == at(b)[1]; };
    while (obj->ring.size() > 3) {
        const size_t m = obj->ring.size();
        bool cut = false;
        for (size_t i = 0; i < m && !cut; i++) {
            const int a = obj->ring[(i + m - 1) % m], b = obj->ring[i], c = obj->ring[(i + 1) % m];
            if (!(turn(at(a), at(b), at(c)) > 0.0f)) continue;
            obj->clip_steps += static_cast<long long>(m);
            if (obj->clip_steps > OBJ_MAX_CLIP_STEPS)
                return "past the corner tests of a load's ear clipping";
            bool empty = true;
            for (size_t k = 0; k < m && empty; k++) {
                const int q = obj->ring[k];
                if (q == a || q == b || q == c || same(q, a) || same(q, b) || same(q, c)) continue;
                empty = !(turn(at(a), at(b), at(q)) >= 0.0f && turn(at(b), at(c), at(q)) >= 0.0f &&
                          turn(at(c), at(a), at(q)) >= 0.0f);
            }
            if (!empty) continue;
            obj->clipped.insert(obj->clipped.end(), {a, b, c});
            obj->ring.erase(obj->ring.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut) return "that crosses itself";
    }
    obj->clipped.insert(obj->clipped.end(), {obj->ring[0], obj->ring[1], obj->ring[2]});
    return nullptr;
}

// A face of three corners or more: a convex one (every turn counter-clockwise or straight, in
// the plane its Newell normal faces) as the fan from its first corner, as it always was; a
// concave one by ear clipping, or, when that fails, the fan with a warning.
void add_face(ObjLoader *obj, const std::vector<Corner> &corners, int line) {
    const size_t n = corners.size();
    bool convex = n == 3;
    if (!convex) {
        // The Newell normal, summed edge by edge from the first corner.
        float nx = 0, ny = 0, nz = 0;
        for (size_t i = 0; i < n; i++) {
            const Vec4 &a = obj->positions[corners[i].v],
                       &b = obj->positions[corners[(i + 1) % n].v];
            nx = nx + (a.y - b.y) * (a.z + b.z);
            ny = ny + (a.z - b.z) * (a.x + b.x);
            nz = nz + (a.x - b.x) * (a.y + b.y);
        }
        const float ax = nx < 0 ? -nx : nx, ay = ny < 0 ? -ny : ny, az = nz < 0 ? -nz : nz;
        // Drop the axis the normal leans along most, z on ties, then y; the other two, in
        // cyclic order, keep the face counter-clockwise when that component is positive.
        int u = 0, v = 1;
        float sign = nz;
        if (ax > ay && ax > az) {
            u = 1, v = 2, sign = nx;
        } else if (ay > az) {
            u = 2, v = 0, sign = ny;
        }
        obj->projected.resize(2 * n);
        for (size_t i = 0; i < n; i++) {
            const Vec4 &q = obj->positions[corners[i].v];
            const float c[3] = {q.x, q.y, q.z};
            obj->projected[2 * i] = sign < 0.0f ? -c[u] : c[u];
            obj->projected[2 * i + 1] = c[v];
        }
        convex = true;
        const float *p = obj->projected.data();
        for (size_t i = 0; i < n && convex; i++)
            convex = turn(p + 2 * ((i + n - 1) % n), p + 2 * i, p + 2 * ((i + 1) % n)) >= 0.0f;
        if (!(sign != 0.0f)) convex = true; // no area: nothing to clip, fanned as it is
        if (!convex) {
            const char *why = n <= OBJ_MAX_CLIPPED_CORNERS ? clip_ears(obj, n)
                                                           : "of more than 1024 corners";
            if (!why) {
                for (size_t t = 0; t < obj->clipped.size(); t += 3)
                    add_triangle(obj, corners[static_cast<size_t>(obj->clipped[t])],
                                 corners[static_cast<size_t>(obj->clipped[t + 1])],
                                 corners[static_cast<size_t>(obj->clipped[t + 2])]);
                return;
            }
            if (!obj->fan_warned)
                obj->model->warnings.push_back(
                    obj->name + ": line " + std::to_string(line) + ": a concave face " + why +
                    "; drawn as a fan from its first corner (and so is any other after it)");
            obj->fan_warned = true;
        }
    }
    for (size_t i = 1; i + 1 < n; i++) add_triangle(obj, corners[0], corners[i], corners[i + 1]);
}

bool load(ObjLoader *obj, const unsigned char *bytes, size_t size) {
    std::string why;
    TextLines lines;
    if (!text_begin(&lines, bytes, size, &why)) {
        *obj->error = obj->name + ": " + why;
        return false;
    }
    obj->materials.push_back({});
    std::vector<std::string_view> words;
    std::vector<Corner> corners;
    std::string_view line;
    while (text_next(&lines, &line, &why)) {
        text_words(line, &words);
        if (words.empty()) continue;
        const std::string_view key = words[0];
        const int number = lines.number;
        if (key == "v") {
            const size_t n = words.size() - 1;
            if (n != 3 && n != 4 && n != 6)
                return obj->fail(obj->name, number,
                                 "a position needs 3 numbers (4 with w, 6 with a colour)");
            float f[6];
            if (!read_floats(words, 1, n, f, &why)) return obj->fail(obj->name, number, why);
            const Vec4 p = {f[0], f[1], f[2], 1};
            if (!model_position_ok(&p, &why)) return obj->fail(obj->name, number, why);
            if (obj->positions.size() >= static_cast<size_t>(MODEL_MAX_VERTICES))
                return obj->fail(obj->name, number,
                                 "more than " + std::to_string(MODEL_MAX_VERTICES) + " positions");
            obj->positions.push_back(p);
            obj->colours.push_back(n == 6 ? Color{f[3], f[4], f[5]} : Color{1, 1, 1});
        } else if (key == "vt") {
            const size_t n = words.size() - 1;
            if (n < 1 || n > 3)
                return obj->fail(obj->name, number, "a texture coordinate needs 1 to 3 numbers");
            float f[3] = {0, 0, 0};
            if (!read_floats(words, 1, n, f, &why)) return obj->fail(obj->name, number, why);
            if (obj->uvs.size() >= static_cast<size_t>(MODEL_MAX_VERTICES))
                return obj->fail(obj->name, number, "too many texture coordinates");
            obj->uvs.push_back({f[0], f[1]});
        } else if (key == "vn") {
            if (words.size() != 4) return obj->fail(obj->name, number, "a normal needs 3 numbers");
            float f[3];
            if (!read_floats(words, 1, 3, f, &why)) return obj->fail(obj->name, number, why);
            if (obj->normals.size() >= static_cast<size_t>(MODEL_MAX_VERTICES))
                return obj->fail(obj->name, number, "too many normals");
            obj->normals.push_back(model_unit_normal({f[0], f[1], f[2], 0}));
        } else if (key == "f") {
            if (words.size() < 4)
                return obj->fail(obj->name, number, "a face needs at least 3 corners");
            corners.clear();
            for (size_t i = 1; i < words.size(); i++) {
                Corner c;
                if (!read_corner(obj, words[i], &c, &why)) return obj->fail(obj->name, number, why);
                corners.push_back(c);
            }
            const long long triangles = static_cast<long long>(corners.size()) - 2;
            if (!model_build_count(&obj->builder, 3 * triangles, triangles, &why))
                return obj->fail(obj->name, number, why);
            add_face(obj, corners, number);
        } else if (key == "usemtl") {
            const std::string_view material =
                words.size() < 2 ? std::string_view{} : text_rest(line, key);
            auto found = obj->material_names.find(material);
            obj->material = found == obj->material_names.end() ? 0 : found->second;
            // Said once a name, for the first few names: a file of many is one mistake.
            if (found == obj->material_names.end() && !obj->library_unread &&
                obj->unknown_materials.size() < 16 &&
                obj->unknown_materials.try_emplace(std::string(material), number).second)
                obj->model->warnings.push_back(obj->name + ": line " + std::to_string(number) +
                                               ": usemtl " + text_quoted(material.substr(0, 60)) +
                                               " names no material read; drawn white");
        } else if (key == "mtllib") {
            for (size_t i = 1; i < words.size(); i++)
                if (!load_mtl(obj, words[i])) return false;
        }
        // Groups, objects, smoothing groups, lines, points and free-form geometry are ignored.
    }
    if (!why.empty()) {
        *obj->error = obj->name + ": " + why;
        return false;
    }
    if (!model_build_finish(&obj->builder, obj->model, &why)) {
        *obj->error = obj->name + ": " + why;
        return false;
    }
    return true;
}

} // namespace

bool model_load_obj(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                    const ModelFiles *files, std::string *error) {
    *model = Model{};
    ObjLoader obj;
    obj.model = model;
    obj.name = name;
    obj.folder = model_folder_of(name);
    obj.error = error;
    std::string why;
    if (!model_sources_begin(&obj.sources, model, files, size, &why)) {
        *error = name + ": " + why;
        return false;
    }
    bool ok;
    try {
        ok = load(&obj, bytes, size);
    } catch (const std::bad_alloc &) {
        *error = name + ": out of memory";
        ok = false;
    }
    if (!ok) *model = Model{};
    return ok;
}

} // namespace orrelin
