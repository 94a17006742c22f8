#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../math/vec4.h"
#include "../pipeline/vertex.h"
#include "../raster/device.h"

namespace orrelin {

// What a model file may hold at most, and what one load may spend; a file past these is refused
// (or, for an image, drawn untextured) before the cost is paid, so that no input exhausts the
// memory or the time.
constexpr size_t MODEL_MAX_FILE_BYTES = size_t{128}
                                        << 20; // any one file: model, MTL, buffer, image
// All that one load reads (each file once), decodes (MODEL_TEXEL_BYTES a texel of every image it
// tries to decode) and walks (every glTF accessor's bytes, for each instance that uses it, as if
// in the file when it has no data).
constexpr unsigned long long MODEL_MAX_LOAD_BYTES = 1ull << 30;
constexpr int MODEL_TEXEL_BYTES = 4;
constexpr int MODEL_MAX_TRIANGLES = 1 << 20;    // after triangulation and instancing
constexpr int MODEL_MAX_VERTICES = 3 << 20;     // the drawn vertices and those walked, likewise
constexpr int MODEL_MAX_TEXTURES = 64;          // images a load tries to decode, failed ones too
constexpr int MODEL_MAX_LIGHTS = 16;            // lights placed: each one costs every vertex
constexpr int MODEL_MAX_IMAGE_SIDE = 8192;      // texels of a texture file, on either side
constexpr int MODEL_MAX_IMAGE_TEXELS = 1 << 24; // and in all
constexpr int MODEL_MAX_TEXTURE_SIDE = DEVICE_MAX_TEXTURE_SIDE; // larger is reduced
constexpr float MODEL_MAX_COORDINATE = 1e15f;                   // |x|, |y|, |z| of a position

// Texels as the device binds them: 0xAARRGGBB words, the image's alpha in the top byte (255 where
// it has none), rows packed, row 0 at the top of the image, at most MODEL_MAX_TEXTURE_SIDE on a
// side, with the mipmap chain made once at load (the box filter averages alpha as a channel).
// Opaque parts draw without MODE_ALPHA, where the device ignores the top byte.
struct ModelTexture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels;
    // Levels 1 .. mipmap_level_count(width, height) - 1, packed one after another, each made by
    // mipmap_reduce from the one above (mipmap_chain_texels(width, height) in all).
    std::vector<uint32_t> chain;
};

// How a part's texels are sampled: WRAP_ values across and down, FILTER_ values for magnified
// and minified texels. The default is what viewers take for a texture without a sampler.
struct ModelSampler {
    int wrap_u = WRAP_REPEAT;
    int wrap_v = WRAP_REPEAT;
    int magnify = FILTER_BILINEAR;
    int minify = FILTER_BILINEAR_MIPMAP_LINEAR;
    bool operator==(const ModelSampler &) const = default;
};

// How a part's alpha is drawn (model_draw_parts, model/model_draw.h). A part's alpha is its
// texel's top byte times its vertex colour's a (the material's opacity times the file's vertex
// alpha).
enum : int {
    MODEL_ALPHA_OPAQUE = 0, // alpha ignored
    MODEL_ALPHA_MASK = 1,   // drawn where alpha >= alpha_cutoff, depth written
    MODEL_ALPHA_BLEND = 2,  // blended over what lies behind, after every other part, far to near
};

// What a part's surface is beyond its colour and texture. The default is an OBJ material's:
// both faces drawn, lit, no emission, opaque.
struct ModelMaterial {
    bool double_sided = true;   // false: faces seen from behind are culled
    bool unlit = false;         // the colour as it is, without any light
    Color emissive = {0, 0, 0}; // added after lighting, times the emissive texels where given
    int alpha_mode = MODEL_ALPHA_OPAQUE;
    float alpha_cutoff = 0.5f;
    float alpha = 1; // the material's opacity: glTF's base colour alpha, OBJ's d (or 1 - Tr)
    // Colours in linear light, lit so and encoded to sRGB for the frame (glTF's); false: taken as
    // the frame's own values (OBJ's, whose files say nothing of it).
    bool linear = false;
    // The emissive texture (an index into Model::textures, or -1) and its sampler. It reads the
    // vertices' u and v: a part with both textures has them at the same coordinates.
    int emissive_texture = -1;
    ModelSampler emissive_sampler = {};
    bool operator==(const ModelMaterial &o) const {
        return double_sided == o.double_sided && unlit == o.unlit && emissive.r == o.emissive.r &&
               emissive.g == o.emissive.g && emissive.b == o.emissive.b &&
               alpha_mode == o.alpha_mode && alpha_cutoff == o.alpha_cutoff && alpha == o.alpha &&
               linear == o.linear && emissive_texture == o.emissive_texture &&
               emissive_sampler == o.emissive_sampler;
    }
};

// Triangles drawn with one texture, sampler and material (or none): their vertices and indices
// are ranges of the model's, the indices counting from the part's first vertex.
struct ModelPart {
    int texture; // index into Model::textures, or -1
    int first_vertex;
    int vertex_count;
    int first_index; // 3 per triangle
    int triangle_count;
    ModelSampler sampler = {}; // the default for a part without a texture
    ModelMaterial material = {};
};

enum : int {
    MODEL_LIGHT_DIRECTIONAL = 0,
    MODEL_LIGHT_POINT = 1,
    MODEL_LIGHT_SPOT = 2,
};

// A light of the file, placed by its node, in the model's coordinates.
struct ModelLight {
    int type = MODEL_LIGHT_DIRECTIONAL;
    Color colour = {1, 1, 1};
    float intensity = 1;
    float range = 0;                // point and spot: 0 for no end
    Vec4 position = {0, 0, 0, 1};   // point and spot
    Vec4 direction = {0, 0, -1, 0}; // directional and spot: unit, the way the light travels
    float cos_inner = 1;            // spot: the cosines of the inner and outer cone angles,
    float cos_outer = 0.70710677f;  // cos_inner > cos_outer
};

// A model ready to draw: every primitive or face group of the file turned into triangles, glTF
// node transforms applied, in the file's own right-handed coordinates.
struct Model {
    // Positions (w 1); u and v with v = 0 at the top row of the texture; colour = the material's
    // colour times the vertex colour, before lighting, and its a the material's opacity times the
    // vertex alpha (1 where the file gives none), in single precision. rhw 1.
    std::vector<Vertex> vertices;
    // One per vertex: the unit normal (w 0) from the file or, where it has none, of the face; zero
    // where neither has a direction.
    std::vector<Vec4> normals;
    std::vector<int> indices;
    std::vector<ModelPart> parts;
    std::vector<ModelTexture> textures;
    // The file's lights; none: the model is lit from the eye.
    std::vector<ModelLight> lights;
    // The bounding sphere: the centre of the axis-aligned box around the vertices, and the largest
    // distance of a vertex from it (1 for a model without extent).
    Vec4 centre = {0, 0, 0, 1};
    float radius = 1;
    // What went wrong without stopping the load, one line each: a texture that could not be
    // read, and so is drawn untextured; a sampler value or texture option not known, and so
    // taken as the default.
    std::vector<std::string> warnings;
};

// Where a model's other files (MTL, buffers, images) come from: the file system, or memory for
// tests and fuzzers. read fills *bytes with the whole file at path, refusing more than limit
// bytes ("larger than N bytes"); on failure *error gets the reason without the file's name ("no
// such file").
struct ModelFiles {
    bool (*read)(void *context, const std::string &path, size_t limit,
                 std::vector<unsigned char> *bytes, std::string *error);
    void *context;
};

// The file system: any file the process may read, relative names against the working folder.
ModelFiles model_files_disk();

// A folder that confines every read of a load, for services that draw files from strangers.
struct ModelRoot {
    std::string folder; // absolute, every link followed
};

// Sets *root to folder; false, with the reason in *error, when folder is not one.
bool model_root_open(ModelRoot *root, const char *folder, std::string *error);

// The file system below root, which the caller keeps while the reader is used: a path that
// resolves outside it (through "..", a link or an absolute name), a file that is not a regular
// one, and a file that is missing or cannot be read are refused alike, with MODEL_ROOT_REFUSED,
// so that the reason tells nothing of what lies outside.
ModelFiles model_files_below(const ModelRoot *root);
inline constexpr const char MODEL_ROOT_REFUSED[] = "not a readable file inside the root folder";

// Loads the model at path: a binary glTF when it starts with "glTF", JSON glTF when it starts
// with '{' (after blanks), Wavefront OBJ when its name ends in .obj; anything else is refused.
// Files the model names resolve against its folder. With root (a folder; null: none), the model
// and every file it names are read through model_files_below. On failure *model is left empty
// and *error holds one line naming the file and the problem.
bool model_load(Model *model, const char *path, std::string *error, const char *root = nullptr);

// The loaders by format, over a file already read: name is the model's path, used in messages
// and to find the files it names through files.
bool model_load_obj(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                    const ModelFiles *files, std::string *error);
bool model_load_gltf(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                     const ModelFiles *files, std::string *error);
bool model_load_glb(Model *model, const std::string &name, const unsigned char *bytes, size_t size,
                    const ModelFiles *files, std::string *error);

// The draw mode a model shows first: MODE_TEXTURE when a part has a texture, else MODE_COLOR.
int model_default_mode(const Model *model);

} // namespace orrelin
