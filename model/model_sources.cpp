// A load's files, images and budget: each read and decode once, each cost charged first.
#include "model/model_sources.h"

#include <utility>

#include "model/model_texture.h"
#include "raster/mipmap.h"

namespace orrelin {

bool model_sources_begin(ModelSources *sources, Model *model, const ModelFiles *files, size_t size,
                         std::string *error) {
    sources->model = model;
    sources->files = files;
    return model_sources_charge(sources, size, error);
}

bool model_sources_charge(ModelSources *sources, unsigned long long bytes, std::string *error) {
    if (bytes > sources->bytes_left) {
        *error = "more than " + std::to_string(MODEL_MAX_LOAD_BYTES) +
                 " bytes to read, decode and walk in all";
        return false;
    }
    sources->bytes_left -= bytes;
    return true;
}

size_t model_sources_limit(const ModelSources *sources) {
    return sources->bytes_left < MODEL_MAX_FILE_BYTES ? static_cast<size_t>(sources->bytes_left)
                                                      : MODEL_MAX_FILE_BYTES;
}

bool model_sources_read(ModelSources *sources, const std::string &path,
                        std::vector<unsigned char> *bytes, std::string *error) {
    // The budget left bounds the read itself, so that no file is read past it.
    const size_t limit = model_sources_limit(sources);
    if (!sources->files->read(sources->files->context, path, limit, bytes, error)) {
        // Past a limit the budget set: the budget is the reason.
        if (limit < MODEL_MAX_FILE_BYTES && error->rfind("larger than", 0) == 0)
            model_sources_charge(sources, ~0ull, error);
        return false;
    }
    return model_sources_charge(sources, bytes->size(), error);
}

bool model_sources_file(ModelSources *sources, const std::string &path,
                        const std::vector<unsigned char> **bytes, std::string *error) {
    auto found = sources->kept.find(path);
    if (found == sources->kept.end()) {
        std::vector<unsigned char> read;
        if (!model_sources_read(sources, path, &read, error)) return false;
        found = sources->kept.emplace(path, std::move(read)).first;
    }
    *bytes = &found->second;
    return true;
}

bool model_sources_known_texture(const ModelSources *sources, const std::string &key,
                                 int *texture) {
    const auto found = sources->textures.find(key);
    if (found == sources->textures.end()) return false;
    *texture = found->second;
    return true;
}

void model_sources_texture_failed(ModelSources *sources, const std::string &key) {
    sources->textures[key] = -1;
}

int model_sources_texture(ModelSources *sources, const std::string &key, const unsigned char *bytes,
                          size_t size, std::string *why) {
    int &texture = sources->textures[key];
    texture = -1;
    if (sources->decodes_left <= 0) {
        // Built in steps: GCC 12 on i686 warns of a false overlap in the one-line form.
        *why = "more than ";
        *why += std::to_string(MODEL_MAX_TEXTURES);
        *why += " images to decode";
        return -1;
    }
    sources->decodes_left--;
    int w = 0, h = 0;
    if (!model_texture_size(bytes, size, &w, &h, why)) return -1;
    // The texels decoded and those of the mipmap chain made of the texture they become.
    int kept_w = 0, kept_h = 0;
    model_texture_reduced_size(w, h, &kept_w, &kept_h);
    const unsigned long long texels =
        static_cast<unsigned long long>(w) * h + mipmap_chain_texels(kept_w, kept_h);
    if (!model_sources_charge(sources, texels * MODEL_TEXEL_BYTES, why)) return -1;
    ModelTexture decoded;
    if (!model_texture_decode(bytes, size, &decoded, why)) return -1;
    texture = static_cast<int>(sources->model->textures.size());
    sources->model->textures.push_back(std::move(decoded));
    return texture;
}

} // namespace orrelin
