/*
 * Computes lit vertex colours for one part of a model and writes them to the caller's buffer; the
 * model itself is only read. Each vertex keeps its colour if the material is unlit, is scaled by
 * eye_light if the model has no lights, and is otherwise scaled per channel by punctual_light.
 * Emission and the sRGB encoding follow, in that order, because light has to be summed before it
 * is encoded.
 */
#include "model/model_light.h"

#include <cmath>

#include "model/srgb.h"

namespace orrelin {

namespace {

float dot3(const Vec4 *a, const Vec4 *b) {
    return (a->x * b->x + a->y * b->y) + a->z * b->z;
}

// Today's light along the line of sight, lighting both faces.
float eye_light(const Vec4 *normal, float tx, float ty, float tz) {
    // Rounding can leave the length slightly above 1, hence the upper clamp below. An nz of -0.6
    // gives 0.25 + 0.75 * 0.6 = 0.7.
    float nz = (normal->x * tx + normal->y * ty) + normal->z * tz;
    nz = nz < 0.0f ? -nz : nz;
    nz = nz > 1.0f ? 1.0f : nz;
    return 0.25f + 0.75f * nz;
}

// The light every one of model's lights sends to a point at position with normal, summed.
Color punctual_light(const Model *model, const Vec4 *position, const Vec4 *normal,
                     bool both_faces) {
    Color sum = {MODEL_AMBIENT, MODEL_AMBIENT, MODEL_AMBIENT};
    for (const ModelLight &light : model->lights) {
        Vec4 toward;
        float attenuation = 1.0f;
        if (light.type == MODEL_LIGHT_DIRECTIONAL) {
            toward = {-light.direction.x, -light.direction.y, -light.direction.z, 0};
        } else {
            Vec4 d;
            vec4_sub(&d, &light.position, position);
            const float squared = dot3(&d, &d);
            // Written negated so that a NaN distance is skipped along with zero, before the
            // divisions below.
            if (!(squared > 0.0f)) continue;
            const float distance = static_cast<float>(std::sqrt(static_cast<double>(squared)));
            const float inv = 1.0f / distance;
            toward = {d.x * inv, d.y * inv, d.z * inv, 0};
            attenuation = 1.0f / squared;
            if (light.range > 0.0f) {
                // Fades the light smoothly to nothing at its range: at distance 5 of 10, q is
                // 0.0625, w 0.9375 and the factor about 0.88. Past the range w would go negative
                // and its square would grow again, so it is held at 0 first.
                const float ratio = distance * (1.0f / light.range);
                float q = ratio * ratio;
                q = q * q;
                float w = 1.0f - q;
                w = w < 0.0f ? 0.0f : w;
                attenuation = attenuation * (w * w);
            }
            if (light.type == MODEL_LIGHT_SPOT) {
                // Negated because toward points to the light while direction points away from it.
                // With cos_outer 0.5 and cos_inner 0.9, a cosine of 0.7 gives t = 0.5 and a factor
                // of 0.25.
                const float cosine = -dot3(&toward, &light.direction);
                float t = (cosine - light.cos_outer) * (1.0f / (light.cos_inner - light.cos_outer));
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                attenuation = attenuation * (t * t);
            }
        }
        float facing = dot3(normal, &toward);
        if (both_faces)
            facing = facing < 0.0f ? -facing : facing;
        else
            facing = facing < 0.0f ? 0.0f : facing;
        float f = (light.intensity * facing) * attenuation;
        // A light at a hair's breadth would send an infinite amount, times a zero facing NaN.
        f = f == f ? f : 0.0f;
        // NaN must be gone by now: it fails this comparison too and would come out as the full
        // MODEL_LIGHT_MOST.
        f = f < MODEL_LIGHT_MOST ? f : MODEL_LIGHT_MOST;
        sum.r = sum.r + light.colour.r * f;
        sum.g = sum.g + light.colour.g * f;
        sum.b = sum.b + light.colour.b * f;
    }
    return sum;
}

} // namespace

void model_light_part(const Model *model, const ModelPart *part, const Mat4 *turn, Vertex *out) {
    // Only the turned normal's z is needed, so the third column of turn is enough.
    const float tx = turn->m[0][2], ty = turn->m[1][2], tz = turn->m[2][2];
    const ModelMaterial &material = part->material;
    const bool lights = !model->lights.empty();
    const bool glow =
        part->texture < 0 && material.emissive_texture < 0 &&
        (material.emissive.r != 0.0f || material.emissive.g != 0.0f || material.emissive.b != 0.0f);
    const size_t first = static_cast<size_t>(part->first_vertex);
    for (int i = 0; i < part->vertex_count; i++) {
        // Normals run parallel to the vertices and share their index, while out starts at 0 for
        // each part.
        const Vertex &v = model->vertices[first + static_cast<size_t>(i)];
        const Vec4 &normal = model->normals[first + static_cast<size_t>(i)];
        Vertex &lit = out[i];
        // Copies everything, so position and texture coordinates pass through and only the colour
        // changes below.
        lit = v;
        if (material.unlit) {
            // The colour as it is.
        } else if (!lights) {
            const float light = eye_light(&normal, tx, ty, tz);
            lit.color = {v.color.r * light, v.color.g * light, v.color.b * light, v.color.a};
        } else {
            const Color light = punctual_light(model, &v.pos, &normal, material.double_sided);
            lit.color = {v.color.r * light.r, v.color.g * light.g, v.color.b * light.b, v.color.a};
        }
        if (glow)
            lit.color = {lit.color.r + material.emissive.r, lit.color.g + material.emissive.g,
                         lit.color.b + material.emissive.b, lit.color.a};
        if (material.linear) {
            lit.color.r = model_srgb_encode(lit.color.r);
            lit.color.g = model_srgb_encode(lit.color.g);
            lit.color.b = model_srgb_encode(lit.color.b);
        }
    }
}

} // namespace orrelin
