// One glTF primitive under one node: its accessors read, its corners in triangle-list order, its
// vertices placed by the node's world matrix and added to the model's parts.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/gltf.h"

namespace orrelin {

namespace {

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

// Each triangle of corners with its last two corners swapped: its winding turned. Kept out of
// line, as rare as mirroring nodes are, so that the primitive's loops stay as they were.
[[gnu::noinline]] void turn_triangles(std::vector<int> *corners) {
    for (size_t t = 0; t < corners->size(); t += 3) std::swap((*corners)[t + 1], (*corners)[t + 2]);
}

} // namespace

bool gltf_primitive(Gltf *g, int prim, const std::string &where, const Mat4 *world,
                    const GltfPose *pose) {
    long long mode = 4;
    if (!gltf_int(g, prim, "mode", where, 0, 6, false, &mode)) return false;
    if (mode < 4) return true; // points and lines: nothing to fill
    const int attributes = json_member(&g->doc, prim, "attributes");
    if (attributes < 0 || g->at(attributes).type != JSON_OBJECT)
        return g->fail(where + ".attributes is missing or not an object");
    int position = -1, normal = -1, colour = -1, material_index = -1, indices = -1;
    const std::string attr_where = where + ".attributes";
    if (!gltf_index(g, attributes, "POSITION", attr_where, g->accessors.size(), true, &position) ||
        !gltf_index(g, attributes, "NORMAL", attr_where, g->accessors.size(), false, &normal) ||
        !gltf_index(g, attributes, "COLOR_0", attr_where, g->accessors.size(), false, &colour) ||
        !gltf_index(g, prim, "material", where, g->materials.size(), false, &material_index) ||
        !gltf_index(g, prim, "indices", where, g->accessors.size(), false, &indices))
        return false;
    GltfMaterial plain;
    const GltfMaterial *info = &plain;
    if (material_index >= 0 && !gltf_material(g, material_index, &info)) return false;
    int uv = -1;
    const std::string uv_name = "TEXCOORD_" + std::to_string(info->tex_coord);
    if (!gltf_index(g, attributes, uv_name.c_str(), attr_where, g->accessors.size(), false, &uv))
        return false;
    // A texture without the coordinates it names cannot be placed; said once per primitive,
    // however many nodes draw it.
    int texture = info->texture;
    ModelMaterial material = info->material;
    if ((texture >= 0 || material.emissive_texture >= 0) && uv < 0) {
        if (g->untextured_primitives.insert(where).second)
            g->model->warnings.push_back(g->name + ": " + where + " has no " + uv_name +
                                         " for its texture; drawn untextured");
        texture = -1;
        material.emissive_texture = -1;
    }

    // Positions, normals and coordinates may be quantized to bytes and shorts
    // (KHR_mesh_quantization): normalized or not, but normals always normalized and signed.
    GltfAccessor pos, nrm, col, tex, idx;
    if (!gltf_accessor(g, position, "POSITION",
                       {GLTF_FLOAT, GLTF_BYTE, GLTF_UNSIGNED_BYTE, GLTF_SHORT, GLTF_UNSIGNED_SHORT},
                       {3}, MODEL_MAX_VERTICES, &pos))
        return false;
    const int n = pos.count;
    const long long max_indices = 3ll * MODEL_MAX_TRIANGLES + 2;
    if ((normal >= 0 &&
         !gltf_accessor(g, normal, "NORMAL", {GLTF_FLOAT, GLTF_BYTE, GLTF_SHORT}, {3}, n, &nrm)) ||
        (colour >= 0 &&
         !gltf_accessor(g, colour, "COLOR_0", {GLTF_FLOAT, GLTF_UNSIGNED_BYTE, GLTF_UNSIGNED_SHORT},
                        {3, 4}, n, &col)) ||
        (uv >= 0 && !gltf_accessor(g, uv, uv_name,
                                   {GLTF_FLOAT, GLTF_BYTE, GLTF_UNSIGNED_BYTE, GLTF_SHORT,
                                    GLTF_UNSIGNED_SHORT},
                                   {2}, n, &tex)) ||
        (indices >= 0 &&
         !gltf_accessor(g, indices, "indices",
                        {GLTF_UNSIGNED_BYTE, GLTF_UNSIGNED_SHORT, GLTF_UNSIGNED_INT}, {1},
                        max_indices, &idx)))
        return false;
    for (const auto &[used, view, what] :
         {std::tuple{normal, &nrm, "NORMAL"}, std::tuple{colour, &col, "COLOR_0"},
          std::tuple{uv, &tex, "TEXCOORD"}})
        if (used >= 0 && view->count != n)
            return g->fail(where + ": " + what + " has " + std::to_string(view->count) +
                           " elements, POSITION " + std::to_string(n));
    if (normal >= 0 && nrm.component_type != GLTF_FLOAT && !nrm.normalized)
        return g->fail(where + ": NORMAL holds " +
                       (nrm.component_type == GLTF_BYTE ? "bytes" : "shorts") +
                       " without \"normalized\": true");
    // Integer colours are fractions only when normalized; glTF allows no other kind.
    if (colour >= 0 && col.component_type != GLTF_FLOAT && !col.normalized)
        return g->fail(
            where + ": COLOR_0 holds " +
            (col.component_type == GLTF_UNSIGNED_BYTE ? "unsigned bytes" : "unsigned shorts") +
            " without \"normalized\": true");

    // The corners, in triangle-list order.
    const int corner_count = indices >= 0 ? idx.count : n;
    std::vector<int> corners;
    auto corner = [&](int k) -> int {
        return indices >= 0 ? static_cast<int>(gltf_read_index(&idx, k)) : k;
    };
    long long triangles = mode == 4 ? corner_count / 3 : (corner_count >= 3 ? corner_count - 2 : 0);
    if (triangles == 0) return true;
    // Each instance walks every element of the accessors it uses, whatever its indices reach, and
    // pays for that walk: in bytes, as if each accessor's data were in the file, and in vertices.
    const bool shared = normal >= 0;
    unsigned long long walked = 0;
    for (const auto &[used, view] :
         {std::pair{position, &pos}, std::pair{normal, &nrm}, std::pair{colour, &col},
          std::pair{uv, &tex}, std::pair{indices, &idx}})
        if (used >= 0) walked += gltf_accessor_bytes(view);
    std::string why;
    if (!model_sources_charge(&g->sources, walked, &why)) return g->fail(where + ": " + why);
    // A skinned instance is placed by its joints, its node's matrix ignored; either may be
    // morphed first.
    GltfMorph morph;
    GltfSkinning skinning;
    const bool skinned = pose->skin != nullptr;
    if (!gltf_morph(g, prim, where, pose, n, shared, &morph) ||
        (skinned && !gltf_skinning(g, attributes, attr_where, pose->skin, n, &skinning)))
        return false;
    const bool morphed = !morph.targets.empty();
    const long long drawn = shared ? n : 3 * triangles;
    if (!model_build_count(&g->builder, drawn > n ? drawn : n, triangles, &why))
        return g->fail(where + ": " + why);
    corners.resize(static_cast<size_t>(3 * triangles));
    for (long long t = 0; t < triangles; t++) {
        int k[3];
        if (mode == 4) {
            k[0] = corner(static_cast<int>(3 * t));
            k[1] = corner(static_cast<int>(3 * t + 1));
            k[2] = corner(static_cast<int>(3 * t + 2));
        } else if (mode == 5) { // strips keep their winding: every other triangle swaps two
            const int a = corner(static_cast<int>(t)), b = corner(static_cast<int>(t + 1)),
                      c = corner(static_cast<int>(t + 2));
            k[0] = a;
            k[1] = t % 2 ? c : b;
            k[2] = t % 2 ? b : c;
        } else {
            k[0] = corner(0);
            k[1] = corner(static_cast<int>(t + 1));
            k[2] = corner(static_cast<int>(t + 2));
        }
        for (int j = 0; j < 3; j++) {
            const int v = k[j];
            if (v < 0 || v >= n)
                return g->fail(where + ": index " + std::to_string(static_cast<uint32_t>(v)) +
                               " is out of range (" + std::to_string(n) + " vertices)");
            corners[static_cast<size_t>(3 * t + j)] = v;
        }
    }

    // The vertices, placed by the node's world matrix.
    std::vector<Vertex> placed(static_cast<size_t>(n));
    std::vector<Vec4> normals(shared ? static_cast<size_t>(n) : 0);
    float cof[3][3];
    normal_matrix(world, cof);
    // A mirroring node turns its triangles' fronts clockwise; a part that culls its back faces
    // takes them with two corners swapped, so that what the file calls the front stays in front.
    const auto &w = world->m;
    const float determinant = (w[0][0] * cof[0][0] + w[0][1] * cof[0][1]) + w[0][2] * cof[0][2];
    // A skinned primitive keeps the winding the file gives: its node's matrix is not its own.
    if (!info->material.double_sided && determinant < 0.0f && !skinned) turn_triangles(&corners);
    // Each vertex placed by the node's world matrix or, posed, morphed and then placed by its skin;
    // the loop of a primitive that is not posed is an instance of its own, as lean as before.
    auto place_vertices = [&]<bool posed>() -> bool {
        Mat4 skin;
        float skin_cof[3][3];
        for (int i = 0; i < n; i++) {
            Vertex &v = placed[static_cast<size_t>(i)];
            Vec4 p = {gltf_read_float(&pos, i, 0), gltf_read_float(&pos, i, 1),
                      gltf_read_float(&pos, i, 2), 1};
            if (!model_position_ok(&p, &why))
                return g->fail(where + ": POSITION " + std::to_string(i) + ": " + why);
            const Mat4 *place = world;
            const float(*normal_cof)[3] = cof;
            if constexpr (posed) {
                if (morphed && !gltf_morph_position(g, &morph, i, where, &p)) return false;
                if (skinned) {
                    if (!gltf_skin_matrix(g, &skinning, i, where, &skin)) return false;
                    normal_matrix(&skin, skin_cof);
                    place = &skin;
                    normal_cof = skin_cof;
                }
            }
            mat4_apply(&v.pos, &p, place);
            v.pos.w = 1;
            if (!model_position_ok(&v.pos, &why)) {
                const char *by = skinned ? "skin" : morphed ? "targets and node" : "node";
                return g->fail(where + ": POSITION " + std::to_string(i) + " placed by its " + by +
                               ": " + why);
            }
            if (uv >= 0)
                v.uv = gltf_transform_uv(info, gltf_read_float(&tex, i, 0),
                                         gltf_read_float(&tex, i, 1));
            Color c = {1, 1, 1};
            if (colour >= 0)
                c = {gltf_read_float(&col, i, 0), gltf_read_float(&col, i, 1),
                     gltf_read_float(&col, i, 2),
                     col.components == 4 ? gltf_read_float(&col, i, 3) : 1};
            v.color = {info->colour.r * c.r, info->colour.g * c.g, info->colour.b * c.b,
                       info->material.alpha * c.a};
            v.rhw = 1;
            if (shared) {
                float r[3] = {gltf_read_float(&nrm, i, 0), gltf_read_float(&nrm, i, 1),
                              gltf_read_float(&nrm, i, 2)};
                if (!gltf_finite(r[0]) || !gltf_finite(r[1]) || !gltf_finite(r[2]))
                    return g->fail(where + ": NORMAL " + std::to_string(i) + " is not finite");
                if constexpr (posed)
                    if (morphed && !gltf_morph_normal(g, &morph, i, where, r)) return false;
                const float x = r[0], y = r[1], z = r[2];
                const auto &m = normal_cof;
                const Vec4 placed_normal = {x * m[0][0] + y * m[1][0] + z * m[2][0],
                                            x * m[0][1] + y * m[1][1] + z * m[2][1],
                                            x * m[0][2] + y * m[1][2] + z * m[2][2], 0};
                normals[static_cast<size_t>(i)] = model_unit_normal(placed_normal);
            }
            if (colour >= 0 && (!gltf_finite(c.r) || !gltf_finite(c.g) || !gltf_finite(c.b) ||
                                !gltf_finite(c.a)))
                return g->fail(where + ": COLOR_0 " + std::to_string(i) + " is not finite");
            if (uv >= 0 && (!gltf_finite(v.uv.u) || !gltf_finite(v.uv.v)))
                return g->fail(where + ": " + uv_name + " " + std::to_string(i) + " is not finite");
        }
        return true;
    };
    if (!(morphed || skinned ? place_vertices.template operator()<true>()
                             : place_vertices.template operator()<false>()))
        return false;

    ModelBuildPart *part = model_build_part(&g->builder, texture, &info->sampler, &material);
    if (shared) {
        const int first = static_cast<int>(part->vertices.size());
        part->vertices.insert(part->vertices.end(), placed.begin(), placed.end());
        part->normals.insert(part->normals.end(), normals.begin(), normals.end());
        const size_t at = part->indices.size();
        part->indices.resize(at + corners.size());
        for (size_t i = 0; i < corners.size(); i++) part->indices[at + i] = first + corners[i];
    } else {
        model_build_reserve(part, corners.size());
        for (size_t t = 0; t < corners.size(); t += 3) {
            const Vertex &a = placed[static_cast<size_t>(corners[t])];
            const Vertex &b = placed[static_cast<size_t>(corners[t + 1])];
            const Vertex &c = placed[static_cast<size_t>(corners[t + 2])];
            const Vec4 face = model_face_normal(&a.pos, &b.pos, &c.pos);
            for (const Vertex *v : {&a, &b, &c}) {
                part->indices.push_back(static_cast<int>(part->vertices.size()));
                part->vertices.push_back(*v);
                part->normals.push_back(face);
            }
        }
    }
    return true;
}

} // namespace orrelin
