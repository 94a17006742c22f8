/*
 * Reads a model file into memory and picks the loader for it, and chooses the draw mode a loaded
 * model starts with. The content is asked before the name: the binary signature, then an opening
 * brace, then the .obj ending. The same file reader goes on to the loader, so the files a model
 * names come from the same place as the model itself.
 */
#include "model/model.h"

#include <cstring>
#include <new>

#include "model/model_paths.h"
#include "raster/device.h"

namespace orrelin {

namespace {

// Lowers ASCII letters only, so "A.OBJ" matches. The length test keeps size() - 4 from wrapping
// around.
bool ends_with_obj(const std::string &path) {
    if (path.size() < 4) return false;
    std::string suffix = path.substr(path.size() - 4);
    for (char &c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return suffix == ".obj";
}

} // namespace

bool model_load(Model *model, const char *path, std::string *error, const char *root) {
    *model = Model{};
    // Declared at function level because files may refer to it until the chosen loader returns.
    ModelRoot below;
    if (root && !model_root_open(&below, root, error)) return false;
    const ModelFiles files = root ? model_files_below(&below) : model_files_disk();
    std::vector<unsigned char> bytes;
    std::string why;
    try {
        if (!files.read(files.context, path, MODEL_MAX_FILE_BYTES, &bytes, &why)) {
            *error = std::string(path) + ": " + why;
            return false;
        }
    } catch (const std::bad_alloc &) {
        *error = std::string(path) + ": out of memory";
        return false;
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0)
        return model_load_glb(model, path, bytes.data(), bytes.size(), &files, error);
    size_t first = 0;
    while (first < bytes.size() && (bytes[first] == ' ' || bytes[first] == '\t' ||
                                    bytes[first] == '\r' || bytes[first] == '\n'))
        first++;
    if (first + 3 <= bytes.size() && std::memcmp(&bytes[first], "\xEF\xBB\xBF", 3) == 0) first += 3;
    // UTF-16 text starts with its byte-order mark: JSON in the wrong encoding, which the glTF
    // loader names as such.
    const bool utf16 = bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                             (bytes[0] == 0xFE && bytes[1] == 0xFF));
    // Comes before the test of the name, so JSON in a file named .obj still goes to the glTF
    // loader.
    if (first < bytes.size() && bytes[first] == '{')
        return model_load_gltf(model, path, bytes.data(), bytes.size(), &files, error);
    if (ends_with_obj(path))
        return model_load_obj(model, path, bytes.data(), bytes.size(), &files, error);
    if (utf16) return model_load_gltf(model, path, bytes.data(), bytes.size(), &files, error);
    *error = std::string(path) +
             ": not a model this reads: expected binary glTF, JSON glTF or a name ending in .obj";
    return false;
}

int model_default_mode(const Model *model) {
    // One textured part is enough; an emissive texture alone does not count.
    for (const ModelPart &part : model->parts)
        if (part.texture >= 0) return MODE_TEXTURE;
    return MODE_COLOR;
}

} // namespace orrelin
