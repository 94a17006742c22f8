#pragma once

#include <string>
#include <vector>

#include "model/model.h"

namespace orrelin {

// What the loaders share while they gather triangles: one list of vertices and indices per
// texture and sampler, in the order the file first uses each, then turned into the model's parts.
struct ModelBuildPart {
    int texture;
    ModelSampler sampler;
    ModelMaterial material;
    std::vector<Vertex> vertices;
    std::vector<Vec4> normals;
    std::vector<int> indices; // from this part's first vertex
};

struct ModelBuilder {
    std::vector<ModelBuildPart> parts;
    long long vertex_total = 0;
    long long triangle_total = 0;
};

// The part for texture (-1: none, whose sampler is always the default) sampled by sampler, of
// material, made on first use.
ModelBuildPart *model_build_part(ModelBuilder *builder, int texture, const ModelSampler *sampler,
                                 const ModelMaterial *material);

// Room in part for vertices more vertices, normals and indices, made at once when it lacks it
// (and at least doubled), so that one large primitive does not grow it step by step to twice
// its size.
void model_build_reserve(ModelBuildPart *part, size_t vertices);

// Counts vertices and triangles about to be added; false, with the reason in *error, past the
// model's limits.
bool model_build_count(ModelBuilder *builder, long long vertices, long long triangles,
                       std::string *error);

// A position the model may hold: finite and within MODEL_MAX_COORDINATE. Otherwise *error says why.
bool model_position_ok(const Vec4 *p, std::string *error);

// The unit normal of the triangle a, b, c, (b - a) x (c - a) scaled to length 1, or zero for a
// triangle without area.
Vec4 model_face_normal(const Vec4 *a, const Vec4 *b, const Vec4 *c);

// n scaled to unit length, w 0: first divided by its largest component's magnitude, then
// multiplied by 1 / length. Zero when it has no length or a component is not finite.
Vec4 model_unit_normal(Vec4 n);

// Moves the parts into *model, in order, and computes its bounding sphere. False, with the reason
// in *error, when there is no triangle at all.
bool model_build_finish(ModelBuilder *builder, Model *model, std::string *error);

} // namespace orrelin
