/*
 * Gathers triangles into parts that share a texture, sampler and material, then joins the parts
 * into one model. Counts are checked against the limits as running totals, and positions and
 * normals are vetted one at a time. model_build_finish comes last: it empties the builder's filled
 * parts into the model, records each part's ranges and computes the bounding sphere.
 */
#include "model/model_build.h"

#include <cmath>
#include <utility>

namespace orrelin {

namespace {

// Infinity minus itself and NaN minus itself are both NaN, which equals nothing, so only finite
// values pass. This needs IEEE arithmetic: a compiler told to assume finite maths may fold it to
// true.
bool finite(float f) {
    return f - f == 0.0f;
}

} // namespace

// Finds the part with the same texture, sampler and material, or appends an empty one. Without a
// texture the sampler is not read, and the default stands in for it, so untextured triangles are
// not split over sampler settings.
ModelBuildPart *model_build_part(ModelBuilder *builder, int texture, const ModelSampler *sampler,
                                 const ModelMaterial *material) {
    const ModelSampler used = texture >= 0 ? *sampler : ModelSampler{};
    for (ModelBuildPart &part : builder->parts)
        if (part.texture == texture && part.sampler == used && part.material == *material)
            return &part;
    builder->parts.push_back(ModelBuildPart{texture, used, *material, {}, {}, {}});
    return &builder->parts.back();
}

void model_build_reserve(ModelBuildPart *part, size_t vertices) {
    const size_t needed = part->vertices.size() + vertices;
    if (needed <= part->vertices.capacity()) return;
    // At least doubles the room, so that many small requests do not copy the lists each time. With
    // capacity 100 and 90 vertices held, a request for 20 more needs 110 and reserves 200.
    const size_t room =
        needed > 2 * part->vertices.capacity() ? needed : 2 * part->vertices.capacity();
    part->vertices.reserve(room);
    part->normals.reserve(room);
    part->indices.reserve(room);
}

// The totals run over all calls for one builder, so the limits hold for the model as a whole;
// reaching a limit exactly still passes. A refused count stays added.
bool model_build_count(ModelBuilder *builder, long long vertices, long long triangles,
                       std::string *error) {
    builder->vertex_total += vertices;
    builder->triangle_total += triangles;
    if (builder->triangle_total > MODEL_MAX_TRIANGLES) {
        *error = "more than " + std::to_string(MODEL_MAX_TRIANGLES) + " triangles";
        return false;
    }
    if (builder->vertex_total > MODEL_MAX_VERTICES) {
        *error = "more than " + std::to_string(MODEL_MAX_VERTICES) + " vertices to draw";
        return false;
    }
    return true;
}

// The finite test has to come first, as NaN would slip through both range comparisons. The bound
// also keeps later squares in float range: 1e15 squared is 1e30, well below the float maximum of
// about 3.4e38.
bool model_position_ok(const Vec4 *p, std::string *error) {
    for (float c : {p->x, p->y, p->z}) {
        if (!finite(c)) {
            *error = "a position that is not a finite number";
            return false;
        }
        if (c > MODEL_MAX_COORDINATE || c < -MODEL_MAX_COORDINATE) {
            *error = "a position beyond 1e15";
            return false;
        }
    }
    return true;
}

Vec4 model_unit_normal(Vec4 n) {
    // Divided by its largest component first, so that neither tiny nor huge components leave the
    // float range when squared.
    if (!finite(n.x) || !finite(n.y) || !finite(n.z)) return {0, 0, 0, 0};
    const float ax = n.x < 0 ? -n.x : n.x, ay = n.y < 0 ? -n.y : n.y, az = n.z < 0 ? -n.z : n.z;
    float largest = ax > ay ? ax : ay;
    largest = az > largest ? az : largest;
    // A zero vector has no direction and stays zero; this also keeps the division below from
    // dividing by zero.
    if (!(largest > 0.0f)) return {0, 0, 0, 0};
    // For {3e-30, 4e-30, 0} the squares would vanish to zero; scaled to {0.75, 1, 0} the length is
    // 1.25 and the result {0.6, 0.8, 0}.
    Vec4 m = {n.x / largest, n.y / largest, n.z / largest, 0};
    const float length = vec4_length(&m);
    const float inv = 1.0f / length;
    return {m.x * inv, m.y * inv, m.z * inv, 0};
}

// The order of the corners sets the side: (0,0,0), (1,0,0), (0,1,0) gives +z, and swapping two
// corners flips it. A triangle without area gives the zero vector.
Vec4 model_face_normal(const Vec4 *a, const Vec4 *b, const Vec4 *c) {
    Vec4 ab, ac, n;
    vec4_sub(&ab, b, a);
    vec4_sub(&ac, c, a);
    vec4_cross(&n, &ab, &ac);
    return model_unit_normal(n);
}

bool model_build_finish(ModelBuilder *builder, Model *model, std::string *error) {
    size_t vertices = 0, indices = 0;
    for (const ModelBuildPart &part : builder->parts) {
        vertices += part.vertices.size();
        indices += part.indices.size();
    }
    // Tested before the model is touched, so this failure leaves it as it was.
    if (indices == 0) {
        *error = "no triangles to draw";
        return false;
    }
    // A model of one part takes its lists as they are, without a second copy.
    size_t filled = 0;
    // Counts the parts that have triangles; those without are left out of the model.
    for (const ModelBuildPart &part : builder->parts) filled += !part.indices.empty();
    if (filled == 1) {
        for (ModelBuildPart &part : builder->parts) {
            if (part.indices.empty()) continue;
            model->parts.push_back({part.texture, 0, static_cast<int>(part.vertices.size()), 0,
                                    static_cast<int>(part.indices.size() / 3), part.sampler,
                                    part.material});
            model->vertices = std::move(part.vertices);
            model->normals = std::move(part.normals);
            model->indices = std::move(part.indices);
        }
    }
    // Room for all parts at once, so the appends below do not reallocate.
    model->vertices.reserve(vertices);
    model->normals.reserve(vertices);
    model->indices.reserve(indices);
    for (ModelBuildPart &part : builder->parts) {
        // The single part was moved out above, and its lists must not be relied on after that.
        if (filled == 1) break;
        if (part.indices.empty()) continue;
        // The ranges are taken from the list sizes before this part is appended. After a first
        // part of 4 vertices and 6 indices, the second starts at vertex 4 and index 6. The indices
        // are copied unchanged, as they count from the part's own first vertex.
        model->parts.push_back(
            {part.texture, static_cast<int>(model->vertices.size()),
             static_cast<int>(part.vertices.size()), static_cast<int>(model->indices.size()),
             static_cast<int>(part.indices.size() / 3), part.sampler, part.material});
        model->vertices.insert(model->vertices.end(), part.vertices.begin(), part.vertices.end());
        model->normals.insert(model->normals.end(), part.normals.begin(), part.normals.end());
        model->indices.insert(model->indices.end(), part.indices.begin(), part.indices.end());
        // Swapping with an empty list frees the memory at once, where clear() would keep the
        // capacity, so the builder's copy shrinks as the model's grows.
        std::vector<Vertex>().swap(part.vertices);
        std::vector<Vec4>().swap(part.normals);
        std::vector<int>().swap(part.indices);
    }

    // The box around the vertices the triangles use (every vertex is used), then the largest
    // distance from its centre.
    Vec4 lo = model->vertices[0].pos, hi = lo;
    for (const Vertex &v : model->vertices) {
        lo.x = v.pos.x < lo.x ? v.pos.x : lo.x;
        lo.y = v.pos.y < lo.y ? v.pos.y : lo.y;
        lo.z = v.pos.z < lo.z ? v.pos.z : lo.z;
        hi.x = v.pos.x > hi.x ? v.pos.x : hi.x;
        hi.y = v.pos.y > hi.y ? v.pos.y : hi.y;
        hi.z = v.pos.z > hi.z ? v.pos.z : hi.z;
    }
    model->centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1};
    float largest = 0;
    for (const Vertex &v : model->vertices) {
        Vec4 d;
        vec4_sub(&d, &v.pos, &model->centre);
        // Squared distances order the same way as distances, so one square root after the loop is
        // enough.
        const float squared = vec4_dot(&d, &d);
        largest = squared > largest ? squared : largest;
    }
    const float radius = static_cast<float>(std::sqrt(static_cast<double>(largest)));
    // Below 1e-20 the framing scale 3 / radius would leave the float range.
    model->radius = radius >= 1e-20f ? radius : 1.0f;
    return true;
}

} // namespace orrelin
