// glTF materials: the base colour factor and texture, each image decoded once.
#include <string>
#include <vector>

#include "model/gltf.h"
#include "model/model_paths.h"

namespace orrelin {

namespace {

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
    if (!gltf_string(g, image, "uri", where, &uri)) return false;
    std::string key, why;
    std::vector<unsigned char> bytes;
    const unsigned char *data = nullptr;
    size_t size = 0;
    if (uri && model_is_data_uri(*uri)) {
        key = where;
        if (model_sources_known_texture(&g->sources, key, out)) return true;
        std::string mime;
        const size_t limit = model_sources_limit(&g->sources);
        if (!model_data_uri_decode(*uri, limit, &bytes, &mime, &why) ||
            !model_sources_charge(&g->sources, bytes.size(), &why)) {
            model_sources_texture_failed(&g->sources, key);
            untextured(g, where, why);
            return true;
        }
        data = bytes.data();
        size = bytes.size();
    } else if (uri) {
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
        data = bytes.data();
        size = bytes.size();
    } else {
        int view = -1;
        if (!gltf_index(g, image, "bufferView", where, g->views.size(), false, &view)) return false;
        if (view < 0) return g->fail(where + " has neither a uri nor a bufferView");
        key = gltf_indexed("bufferViews", static_cast<size_t>(view));
        if (model_sources_known_texture(&g->sources, key, out)) return true;
        size_t stride;
        if (!gltf_view_bytes(g, view, &data, &size, &stride)) return false;
    }
    *out = model_sources_texture(&g->sources, key, data, size, &why);
    if (*out < 0) untextured(g, where, why);
    return true;
}

} // namespace

bool gltf_material(Gltf *g, int i, const GltfMaterial **out) {
    GltfMaterial &info = g->material_info[static_cast<size_t>(i)];
    *out = &info;
    if (info.texture != -2) return true;
    info = GltfMaterial{};
    const std::string where = gltf_indexed("materials", static_cast<size_t>(i));
    const int pbr =
        json_member(&g->doc, g->materials[static_cast<size_t>(i)], "pbrMetallicRoughness");
    if (pbr < 0) return true;
    if (g->at(pbr).type != JSON_OBJECT)
        return g->fail(where + ".pbrMetallicRoughness is not an object");
    float factor[4] = {1, 1, 1, 1};
    if (!gltf_floats(g, pbr, "baseColorFactor", where + ".pbrMetallicRoughness", 4, factor))
        return false;
    info.colour = {factor[0], factor[1], factor[2]};
    const int base = json_member(&g->doc, pbr, "baseColorTexture");
    if (base < 0) return true;
    const std::string base_where = where + ".pbrMetallicRoughness.baseColorTexture";
    if (g->at(base).type != JSON_OBJECT) return g->fail(base_where + " is not an object");
    int texture = -1;
    long long tex_coord = 0;
    if (!gltf_index(g, base, "index", base_where, g->textures.size(), true, &texture) ||
        !gltf_int(g, base, "texCoord", base_where, 0, 7, false, &tex_coord))
        return false;
    info.tex_coord = static_cast<int>(tex_coord);
    int source = -1;
    const std::string texture_where = gltf_indexed("textures", static_cast<size_t>(texture));
    if (!gltf_index(g, g->textures[static_cast<size_t>(texture)], "source", texture_where,
                    g->images.size(), false, &source))
        return false;
    if (source < 0) {
        g->model->warnings.push_back(g->name + ": " + texture_where +
                                     " has no PNG or JPEG source; drawn untextured");
        return true;
    }
    return image_texture(g, source, &info.texture);
}

} // namespace orrelin
