// glTF materials: the base colour factor and texture, its sampler and its texture transform,
// each image decoded once; the faces drawn, the emission and its texture, the alpha mode and
// KHR_materials_unlit.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/gltf.h"
#include "model/model_paths.h"

namespace orrelin {

namespace {

// Records a warning and nothing more: a texture that cannot be had doesn't stop the model from
// loading.
void untextured(Gltf *g, const std::string &where, const std::string &why) {
    g->model->warnings.push_back(g->name + ": " + where + ": " + why + "; drawn untextured");
}

// The model's texture for image i, or -1 (with one warning) when it cannot be had. Images are
// decoded once per file, data: URI or buffer view, however many images name them.
bool image_texture(Gltf *g, int i, int *out) {
    *out = -1;
    const std::string where = gltf_indexed("images", static_cast<size_t>(i));
    const int image = g->images[static_cast<size_t>(i)];
    const std::string *uri;
    // False from this function means the document itself is malformed and the load stops. An image
    // that can't be read or decoded gives true with *out at -1.
    if (!gltf_string(g, image, "uri", where, &uri)) return false;
    std::string key, why;
    std::vector<unsigned char> bytes;
    const unsigned char *data = nullptr;
    size_t size = 0;
    if (uri && model_is_data_uri(*uri)) {
        // The key for an embedded image is its place in the list, such as "images[3]", rather than
        // the long URI text. Every texture that uses this image looks it up under that key.
        key = where;
        if (model_sources_known_texture(&g->sources, key, out)) return true;
        std::string mime;
        const size_t limit = model_sources_limit(&g->sources);
        if (!model_data_uri_decode(*uri, limit, &bytes, &mime, &why) ||
            !model_sources_charge(&g->sources, bytes.size(), &why)) {
            // The failure is recorded under the key so that a later use of the same image is
            // answered by the lookup above, without another attempt or another warning.
            model_sources_texture_failed(&g->sources, key);
            untextured(g, where, why);
            return true;
        }
        data = bytes.data();
        size = bytes.size();
    } else if (uri) {
        // The key is the resolved path, so two images whose URIs lead to the same path share one
        // texture.
        if (!model_resolve(g->folder, *uri, true, &key, &why)) {
            untextured(g, where, why);
            return true;
        }
        if (model_sources_known_texture(&g->sources, key, out)) return true;
        if (!model_sources_read(&g->sources, key, &bytes, &why)) {
            model_sources_texture_failed(&g->sources, key);
            untextured(g, where, key + ": " + why);
            return true;
        }
        // data borrows from the local vector bytes, which lives until this function returns and so
        // outlasts the decoding below.
        data = bytes.data();
        size = bytes.size();
    } else {
        int view = -1;
        if (!gltf_index(g, image, "bufferView", where, g->views.size(), false, &view)) return false;
        // With neither source the document is invalid, so this is an error and not a warning.
        if (view < 0) return g->fail(where + " has neither a uri nor a bufferView");
        // Keyed by the view, not the image: two images over bufferViews[4] share one texture.
        key = gltf_indexed("bufferViews", static_cast<size_t>(view));
        if (model_sources_known_texture(&g->sources, key, out)) return true;
        // The stride is asked for only because gltf_view_bytes reports it. An image is one run of
        // bytes, so it goes unused.
        size_t stride;
        // A bad view or buffer stops the load, unlike an image file that can't be read, which only
        // costs the texture.
        if (!gltf_view_bytes(g, view, &data, &size, &stride)) return false;
    }
    *out = model_sources_texture(&g->sources, key, data, size, &why);
    if (*out < 0) untextured(g, where, why);
    return true;
}

// One row of the tables below, which turn a sampler's number in the file into the renderer's own
// constant.
struct SamplerValue {
    int gl;     // the value in the file
    int device; // the WRAP_ or FILTER_ value it means
};

// Magnifying has no mipmap choices, so a magFilter of 9987 isn't found here and draws a warning,
// though the same number is valid as a minFilter.
constexpr SamplerValue magnify_values[] = {{9728, FILTER_NEAREST}, {9729, FILTER_BILINEAR}};
constexpr SamplerValue minify_values[] = {
    {9728, FILTER_NEAREST},
    {9729, FILTER_BILINEAR},
    {9984, FILTER_NEAREST_MIPMAP_NEAREST},
    {9985, FILTER_BILINEAR_MIPMAP_NEAREST},
    {9986, FILTER_NEAREST_MIPMAP_LINEAR},
    {9987, FILTER_BILINEAR_MIPMAP_LINEAR},
};
// One table serves both wrapS and wrapT.
constexpr SamplerValue wrap_values[] = {
    {33071, WRAP_CLAMP}, {33648, WRAP_MIRROR}, {10497, WRAP_REPEAT}};

// One member of a sampler: *out becomes what its value means; a value not in the table is a
// warning and leaves *out as it was.
template <size_t N>
bool sampler_member(Gltf *g, int sampler, const char *key, const std::string &where,
                    const SamplerValue (&table)[N], int *out) {
    long long value = -1;
    if (json_member(&g->doc, sampler, key) < 0) return true;
    // The member is known to be present, so it is read as required. A value that isn't a whole
    // number in the 32-bit range fails the load; a whole number that the table lacks only warns.
    if (!gltf_int(g, sampler, key, where, INT32_MIN, INT32_MAX, true, &value)) return false;
    for (const SamplerValue &known : table) {
        if (known.gl == value) {
            *out = known.device;
            return true;
        }
    }
    g->model->warnings.push_back(g->name + ": " + where + "." + key + " " + std::to_string(value) +
                                 " is not a value this reads; taken as the default");
    return true;
}

// The sampler of texture object `texture` (textures[index]): samplers[i]'s members, each absent
// or unknown one the default.
bool texture_sampler(Gltf *g, int texture, const std::string &texture_where, ModelSampler *out) {
    *out = ModelSampler{};
    if (json_member(&g->doc, texture, "sampler") < 0) return true;
    int i = -1;
    // The member is present, so required changes nothing here; an index outside the samplers list
    // is an error.
    if (!gltf_index(g, texture, "sampler", texture_where, g->samplers.size(), true, &i))
        return false;
    const std::string where = gltf_indexed("samplers", static_cast<size_t>(i));
    const int sampler = g->samplers[static_cast<size_t>(i)];
    // The chain stops at the first malformed member. An unknown value returns true, so the members
    // after it are still read.
    return sampler_member(g, sampler, "magFilter", where, magnify_values, &out->magnify) &&
           sampler_member(g, sampler, "minFilter", where, minify_values, &out->minify) &&
           sampler_member(g, sampler, "wrapS", where, wrap_values, &out->wrap_u) &&
           sampler_member(g, sampler, "wrapT", where, wrap_values, &out->wrap_v);
}

// KHR_texture_transform on the textureInfo info, into *material: offset, rotation (radians),
// scale and the texCoord set that replaces the textureInfo's.
bool texture_transform(Gltf *g, int info, const std::string &where, GltfMaterial *material) {
    // An object without the extension leaves *material untouched, transformed included.
    const int extensions = json_member(&g->doc, info, "extensions");
    if (extensions < 0) return true;
    if (g->at(extensions).type != JSON_OBJECT)
        return g->fail(where + ".extensions is not an object");
    const int t = json_member(&g->doc, extensions, "KHR_texture_transform");
    if (t < 0) return true;
    const std::string t_where = where + ".extensions.KHR_texture_transform";
    if (g->at(t).type != JSON_OBJECT) return g->fail(t_where + " is not an object");
    float offset[2] = {0, 0}, scale[2] = {1, 1}, rotation = 0;
    // Starts from the set already in *material, so an extension without texCoord keeps it. The
    // caller must therefore store the textureInfo's own texCoord before calling this.
    long long tex_coord = material->tex_coord;
    if (!gltf_floats(g, t, "offset", t_where, 2, offset) ||
        !gltf_floats(g, t, "scale", t_where, 2, scale) ||
        !gltf_int(g, t, "texCoord", t_where, 0, INT32_MAX, false, &tex_coord))
        return false;
    const int r = json_member(&g->doc, t, "rotation");
    if (r >= 0 && !gltf_number(g, r, t_where + ".rotation", &rotation)) return false;
    // Translation x rotation x scale, as glTF composes them, written out in single precision.
    const float c = static_cast<float>(std::cos(static_cast<double>(rotation)));
    const float sn = static_cast<float>(std::sin(static_cast<double>(rotation)));
    // Set whenever the extension is present, even if it is empty and the transform is the
    // identity. emissive_texture compares this flag, so an empty extension on one texture and none
    // on the other count as different.
    material->transformed = true;
    // Scale comes first, so scale[0] multiplies m[0] and m[2], and scale[1] multiplies m[1] and
    // m[3]. A rotation of half pi with scale (2, 3) gives about {0, 3, -2, 0}. The offset is
    // applied last and stays apart, unscaled.
    material->m[0] = c * scale[0];
    material->m[1] = sn * scale[1];
    material->m[2] = -sn * scale[0];
    material->m[3] = c * scale[1];
    material->offset[0] = offset[0];
    material->offset[1] = offset[1];
    material->tex_coord = static_cast<int>(tex_coord);
    return true;
}

// Numbers of a material that glTF holds to 0 .. 1.
bool unit_floats(Gltf *g, const std::string &what, const float *f, int n) {
    // Both ends are allowed, and the negated test turns away a NaN too. The message names the
    // first number out of range.
    for (int k = 0; k < n; k++)
        if (!(f[k] >= 0.0f && f[k] <= 1.0f))
            return g->fail(what + "[" + std::to_string(k) + "] is " + std::to_string(f[k]) +
                           ": not within 0 .. 1");
    return true;
}

// What the material says beside its base colour: its faces, emission, alpha and the unlit
// extension.
bool surface(Gltf *g, int object, const std::string &where, ModelMaterial *out) {
    // Each absent member leaves its default in *out, so *out must come in as a fresh
    // ModelMaterial.
    const int sided = json_member(&g->doc, object, "doubleSided");
    if (sided >= 0) {
        const JsonType type = g->at(sided).type;
        if (type != JSON_TRUE && type != JSON_FALSE)
            return g->fail(where + ".doubleSided is not true or false");
        out->double_sided = type == JSON_TRUE;
    }
    float emissive[3] = {0, 0, 0};
    if (!gltf_floats(g, object, "emissiveFactor", where, 3, emissive) ||
        !unit_floats(g, where + ".emissiveFactor", emissive, 3))
        return false;
    out->emissive = {emissive[0], emissive[1], emissive[2]};
    const std::string *mode;
    // mode is null when the member is absent, which is why each comparison below tests it first.
    // An absent or unknown mode leaves alpha_mode at its default.
    if (!gltf_string(g, object, "alphaMode", where, &mode)) return false;
    if (mode && *mode == "MASK") {
        out->alpha_mode = MODEL_ALPHA_MASK;
    } else if (mode && *mode == "BLEND") {
        out->alpha_mode = MODEL_ALPHA_BLEND;
    } else if (mode && *mode != "OPAQUE") {
        g->model->warnings.push_back(g->name + ": " + where + ".alphaMode '" + mode->substr(0, 20) +
                                     "' is not OPAQUE, MASK or BLEND; taken as OPAQUE");
    }
    const int cutoff = json_member(&g->doc, object, "alphaCutoff");
    if (cutoff >= 0) {
        // The cutoff is read and checked whatever the alpha mode is. Only negative values are
        // refused: one above 1 is accepted as it stands.
        if (!gltf_number(g, cutoff, where + ".alphaCutoff", &out->alpha_cutoff)) return false;
        if (!(out->alpha_cutoff >= 0.0f))
            return g->fail(where + ".alphaCutoff is " + std::to_string(out->alpha_cutoff) +
                           ": negative");
    }
    const int extensions = json_member(&g->doc, object, "extensions");
    if (extensions >= 0) {
        if (g->at(extensions).type != JSON_OBJECT)
            return g->fail(where + ".extensions is not an object");
        // Being present is enough: what the extension's value holds is not looked at.
        out->unlit = json_member(&g->doc, extensions, "KHR_materials_unlit") >= 0;
    }
    return true;
}

// The emissive texture, when the material has one: into info->material with its sampler. It
// reads the vertices' coordinates, so a material with both textures must give both the same
// texCoord and transform (else the emissive one is left out, with a warning).
bool emissive_texture(Gltf *g, int material, const std::string &where, GltfMaterial *info) {
    // This must come after the base colour texture has been dealt with, because it compares
    // against info->texture and the coordinates stored with it.
    const int e = json_member(&g->doc, material, "emissiveTexture");
    if (e < 0) return true;
    const std::string e_where = where + ".emissiveTexture";
    if (g->at(e).type != JSON_OBJECT) return g->fail(e_where + " is not an object");
    int texture = -1;
    long long tex_coord = 0;
    if (!gltf_index(g, e, "index", e_where, g->textures.size(), true, &texture) ||
        !gltf_int(g, e, "texCoord", e_where, 0, INT32_MAX, false, &tex_coord))
        return false;
    // A scratch material takes this texture's coordinates, so that info isn't changed until it is
    // certain that the texture will be used.
    GltfMaterial coords;
    coords.tex_coord = static_cast<int>(tex_coord);
    if (!texture_transform(g, e, e_where, &coords)) return false;
    int source = -1;
    ModelSampler sampler;
    const std::string texture_where = gltf_indexed("textures", static_cast<size_t>(texture));
    const int texture_object = g->textures[static_cast<size_t>(texture)];
    if (!gltf_index(g, texture_object, "source", texture_where, g->images.size(), false, &source) ||
        !texture_sampler(g, texture_object, texture_where, &sampler))
        return false;
    // A texture may lack a source without being malformed, so the material is kept and only its
    // emissive texture is dropped.
    if (source < 0) {
        g->model->warnings.push_back(g->name + ": " + texture_where +
                                     " has no PNG or JPEG source; drawn without it");
        return true;
    }
    int image = -1;
    if (!image_texture(g, source, &image)) return false;
    // image_texture deals with the warning, so none is added here.
    if (image < 0) return true;
    // Only a base texture that was really loaded fixes the coordinates. If its image failed,
    // info->texture is -1 and the emissive texture's coordinates replace the ones stored for it.
    if (info->texture >= 0) {
        const bool same = coords.tex_coord == info->tex_coord &&
                          coords.transformed == info->transformed &&
                          std::equal(coords.m, coords.m + 4, info->m) &&
                          std::equal(coords.offset, coords.offset + 2, info->offset);
        if (!same) {
            g->model->warnings.push_back(g->name + ": " + e_where +
                                         " has coordinates of its own, not the base colour "
                                         "texture's; drawn without it");
            return true;
        }
    } else {
        // With no base texture in the way, the vertices' coordinates are free to follow the
        // emissive texture.
        info->tex_coord = coords.tex_coord;
        info->transformed = coords.transformed;
        std::copy(coords.m, coords.m + 4, info->m);
        std::copy(coords.offset, coords.offset + 2, info->offset);
    }
    // Written last, so every early return above leaves the material without an emissive texture.
    info->material.emissive_texture = image;
    info->material.emissive_sampler = sampler;
    return true;
}

} // namespace

// Gives the material at index i, read on first use and kept in g->material_info. *out points into
// that vector, so it holds only while the vector isn't resized. *out is set even when the read
// fails, so check the result first.
bool gltf_material(Gltf *g, int i, const GltfMaterial **out) {
    GltfMaterial &info = g->material_info[static_cast<size_t>(i)];
    *out = &info;
    // A texture of -2 marks an entry that hasn't been read yet. Any other value, -1 for a failed
    // image included, means the stored entry is returned as it is.
    if (info.texture != -2) return true;
    info = GltfMaterial{};
    const std::string where = gltf_indexed("materials", static_cast<size_t>(i));
    const int material = g->materials[static_cast<size_t>(i)];
    // Read before pbrMetallicRoughness is looked for, since a material without that object still
    // has its faces, emission and alpha.
    if (!surface(g, material, where, &info.material)) return false;
    const int pbr = json_member(&g->doc, material, "pbrMetallicRoughness");
    if (pbr < 0) return emissive_texture(g, material, where, &info);
    if (g->at(pbr).type != JSON_OBJECT)
        return g->fail(where + ".pbrMetallicRoughness is not an object");
    // White and opaque, used when baseColorFactor is absent.
    float factor[4] = {1, 1, 1, 1};
    const std::string pbr_where = where + ".pbrMetallicRoughness";
    if (!gltf_floats(g, pbr, "baseColorFactor", pbr_where, 4, factor) ||
        !unit_floats(g, pbr_where + ".baseColorFactor", factor, 4))
        return false;
    // The factor is split: its first three numbers are kept beside the material as info.colour,
    // while the fourth goes into the material as its alpha.
    info.colour = {factor[0], factor[1], factor[2]};
    info.material.alpha = factor[3];
    const int base = json_member(&g->doc, pbr, "baseColorTexture");
    if (base < 0) return emissive_texture(g, material, where, &info);
    const std::string base_where = where + ".pbrMetallicRoughness.baseColorTexture";
    if (g->at(base).type != JSON_OBJECT) return g->fail(base_where + " is not an object");
    int texture = -1;
    long long tex_coord = 0;
    if (!gltf_index(g, base, "index", base_where, g->textures.size(), true, &texture) ||
        !gltf_int(g, base, "texCoord", base_where, 0, INT32_MAX, false, &tex_coord))
        return false;
    // Stored before texture_transform runs, because that reads it as the set to keep when the
    // extension names none.
    info.tex_coord = static_cast<int>(tex_coord);
    if (!texture_transform(g, base, base_where, &info)) return false;
    int source = -1;
    const std::string texture_where = gltf_indexed("textures", static_cast<size_t>(texture));
    const int texture_object = g->textures[static_cast<size_t>(texture)];
    if (!gltf_index(g, texture_object, "source", texture_where, g->images.size(), false, &source) ||
        !texture_sampler(g, texture_object, texture_where, &info.sampler))
        return false;
    // The base texture is dropped with a warning, but the emissive one is still tried and may then
    // bring its own coordinates.
    if (source < 0) {
        g->model->warnings.push_back(g->name + ": " + texture_where +
                                     " has no PNG or JPEG source; drawn untextured");
        return emissive_texture(g, material, where, &info);
    }
    // The order matters: image_texture must settle info.texture before emissive_texture decides
    // whether the two have to share coordinates. A malformed image stops the chain.
    return image_texture(g, source, &info.texture) && emissive_texture(g, material, where, &info);
}

} // namespace orrelin
