#pragma once

// What the loader targets share: files served from memory, the checks every loaded model must
// pass, and one small frame of it drawn through model_render_frame.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "model/model.h"
#include "model/model_view.h"
#include "raster/mesh.h"
#include "raster/mipmap.h"

namespace fuzz {

// A 3 x 2 PNG (red, green, blue / white, grey, black), for any image a model names.
inline const std::vector<unsigned char> &small_png() {
    static const std::vector<unsigned char> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc1, 0xff, 0xff, 0xff, 0x6f, 0x68, 0x68,
        0x00, 0x32, 0x01, 0x4c, 0x4f, 0x07, 0x7b, 0xe6, 0xa5, 0xef, 0x73, 0x00, 0x00, 0x00,
        0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return png;
}

// Files from memory: names ending in .mtl get mtl, names ending in .bin get bin, names ending in
// "missing" are absent, and everything else is the small PNG.
struct MemoryFiles {
    std::vector<unsigned char> mtl, bin;

    static bool ends_with(const std::string &s, const char *tail) {
        const size_t n = std::strlen(tail);
        return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
    }
    static bool read(void *context, const std::string &path, size_t limit,
                     std::vector<unsigned char> *bytes, std::string *error) {
        const MemoryFiles *files = static_cast<const MemoryFiles *>(context);
        if (ends_with(path, "missing")) {
            *error = "no such file";
            return false;
        }
        const std::vector<unsigned char> &source = ends_with(path, ".mtl")   ? files->mtl
                                                   : ends_with(path, ".bin") ? files->bin
                                                                             : small_png();
        if (source.size() > limit) {
            *error = "too large";
            return false;
        }
        *bytes = source;
        return true;
    }
    orrelin::ModelFiles files() { return {read, this}; }
};

inline bool finite(float f) {
    return f - f == 0.0f;
}

// What every model a loader hands back keeps: parts that tile the vertices and indices, indices
// inside their part, finite positions within the limit, unit or zero normals, textures the device
// can bind. Then one small frame of it draws without a refusal, its pixels made by the system.
inline void check_model(const orrelin::Model &model, const std::string &error, bool loaded) {
    using namespace orrelin;
    if (!loaded) {
        FUZZ_EXPECT(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_EXPECT(model.vertices.empty() && model.indices.empty() && model.parts.empty());
        return;
    }
    FUZZ_EXPECT(!model.parts.empty());
    FUZZ_EXPECT(model.normals.size() == model.vertices.size());
    FUZZ_EXPECT(model.indices.size() <= 3u * orrelin::MODEL_MAX_TRIANGLES);
    FUZZ_EXPECT(model.vertices.size() <= static_cast<size_t>(orrelin::MODEL_MAX_VERTICES));
    size_t vertex = 0, index = 0;
    for (const orrelin::ModelPart &part : model.parts) {
        FUZZ_EXPECT(part.first_vertex == static_cast<int>(vertex));
        FUZZ_EXPECT(part.first_index == static_cast<int>(index));
        FUZZ_EXPECT(part.texture >= -1 && part.texture < static_cast<int>(model.textures.size()));
        FUZZ_EXPECT(part.triangle_count > 0);
        const ModelSampler &s = part.sampler;
        FUZZ_EXPECT(s.wrap_u >= WRAP_CLAMP && s.wrap_u <= WRAP_MIRROR);
        FUZZ_EXPECT(s.wrap_v >= WRAP_CLAMP && s.wrap_v <= WRAP_MIRROR);
        FUZZ_EXPECT(s.magnify == FILTER_NEAREST || s.magnify == FILTER_BILINEAR);
        FUZZ_EXPECT(s.minify >= FILTER_NEAREST && s.minify <= FILTER_BILINEAR_MIPMAP_LINEAR);
        const ModelMaterial &m = part.material;
        for (float c : {m.emissive.r, m.emissive.g, m.emissive.b, m.alpha})
            FUZZ_EXPECT(c >= 0.0f && c <= 1.0f);
        FUZZ_EXPECT(m.alpha_mode >= MODEL_ALPHA_OPAQUE && m.alpha_mode <= MODEL_ALPHA_BLEND);
        FUZZ_EXPECT(finite(m.alpha_cutoff) && m.alpha_cutoff >= 0.0f);
        for (int i = 0; i < 3 * part.triangle_count; i++) {
            const int k = model.indices[index + static_cast<size_t>(i)];
            FUZZ_EXPECT(k >= 0 && k < part.vertex_count);
        }
        vertex += static_cast<size_t>(part.vertex_count);
        index += 3 * static_cast<size_t>(part.triangle_count);
    }
    FUZZ_EXPECT(vertex == model.vertices.size() && index == model.indices.size());
    for (size_t i = 0; i < model.vertices.size(); i++) {
        const Vertex &v = model.vertices[i];
        for (float c : {v.pos.x, v.pos.y, v.pos.z})
            FUZZ_EXPECT(finite(c) && c <= orrelin::MODEL_MAX_COORDINATE &&
                        c >= -orrelin::MODEL_MAX_COORDINATE);
        const Vec4 &n = model.normals[i];
        const float length2 = (n.x * n.x + n.y * n.y) + n.z * n.z;
        FUZZ_EXPECT(length2 == 0.0f || (length2 > 0.999f && length2 < 1.001f));
    }
    FUZZ_EXPECT(finite(model.radius) && model.radius > 0.0f);
    FUZZ_EXPECT(model.lights.size() <= static_cast<size_t>(orrelin::MODEL_MAX_LIGHTS));
    for (const orrelin::ModelLight &light : model.lights) {
        FUZZ_EXPECT(light.type >= MODEL_LIGHT_DIRECTIONAL && light.type <= MODEL_LIGHT_SPOT);
        for (float c : {light.colour.r, light.colour.g, light.colour.b})
            FUZZ_EXPECT(c >= 0.0f && c <= 1.0f);
        FUZZ_EXPECT(finite(light.intensity) && light.intensity >= 0.0f);
        FUZZ_EXPECT(finite(light.range) && light.range >= 0.0f);
        for (float c : {light.position.x, light.position.y, light.position.z})
            FUZZ_EXPECT(finite(c));
        const Vec4 &d = light.direction;
        const float length2 = (d.x * d.x + d.y * d.y) + d.z * d.z;
        FUZZ_EXPECT(light.type == MODEL_LIGHT_POINT || (length2 > 0.999f && length2 < 1.001f));
        FUZZ_EXPECT(light.type != MODEL_LIGHT_SPOT || light.cos_inner > light.cos_outer);
    }
    for (const orrelin::ModelTexture &t : model.textures) {
        FUZZ_EXPECT(t.width >= 1 && t.width <= orrelin::MODEL_MAX_TEXTURE_SIDE);
        FUZZ_EXPECT(t.height >= 1 && t.height <= orrelin::MODEL_MAX_TEXTURE_SIDE);
        FUZZ_EXPECT(t.texels.size() == static_cast<size_t>(t.width) * t.height);
        FUZZ_EXPECT(t.chain.size() == mipmap_chain_texels(t.width, t.height));
        // The box filter keeps an opaque image opaque, level by level.
        bool opaque = true;
        for (uint32_t texel : t.texels) opaque = opaque && texel >> 24 == 255;
        if (opaque)
            for (uint32_t texel : t.chain) FUZZ_EXPECT(texel >> 24 == 255);
    }

    // Large models are only checked: a frame of a million triangles is too slow for a fuzzer.
    if (model.indices.size() > 3 * 20000) return;
    static std::vector<uint32_t> pixels(40 * 30);
    Device device;
    device_init(&device, 40, 30, pixels.data());
    device_set_clipping(&device, CLIP_CUT);
    orrelin::ModelFrame frame;
    orrelin::model_frame_init(&frame, &model);
    const orrelin::ModelView view = {0.5f, 0.3f, 1.3f};
    FUZZ_EXPECT(orrelin::model_render_frame(&device, &frame, 7, &view) == MESH_OK);
    // The frame leaves the device's sampler as it found it.
    FUZZ_EXPECT(device.wrap_u == WRAP_CLAMP && device.wrap_v == WRAP_CLAMP);
    FUZZ_EXPECT(device.magnify == FILTER_NEAREST && device.minify == FILTER_NEAREST);
    FUZZ_EXPECT(device.blend == BLEND_REPLACE && device.alpha_cutoff == 0);
    device_release(&device);
}

} // namespace fuzz
