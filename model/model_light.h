#pragma once

// The lighting of a model's vertices, part by part, as model_light (model_view.h) applies it.

#include "../math/mat4.h"
#include "../pipeline/vertex.h"
#include "model.h"

namespace orrelin {

// The light every lit vertex of a model with lights gets whatever the lights do, and the most
// one light adds (NaN adding nothing), well past what saturates any colour.
constexpr float MODEL_AMBIENT = 0.125f;
constexpr float MODEL_LIGHT_MOST = 64.0f;

// The vertices of one part of model lit, written to out[0 .. part->vertex_count). Each colour
// channel c of the vertex becomes, in this order:
//   unlit part:  c;
//   no lights:   c * (0.25 + 0.75 * min(1, |nz|)), nz the normal's z after turn (the light of
//                the eye, both faces alike);
//   with lights: c * (MODEL_AMBIENT + sum over the lights, in file order, of
//                light colour * min(MODEL_LIGHT_MOST, (intensity * d) * a)), with
//                d = n . l (|n . l| for a double-sided part, else 0 where negative), l the unit
//                direction toward the light, and a the attenuation: 1 for a directional light;
//                for point and spot lights 1 / s (s the squared distance) times, with a range,
//                w * w for w = max(0, 1 - q * q), q = (distance * (1 / range))^2; for a spot,
//                also t * t for t = (cos - cos_outer) * (1 / (cos_inner - cos_outer)) held to
//                0 .. 1, cos = -(l . direction). A light at the vertex itself adds nothing.
// Then, for a part without a texture or an emissive texture, the material's emission is added
// (other parts add it in a pass of its own, model_draw_parts). The colour's a is kept. Sums of
// three products are ((x + y) + z); square roots are taken in double and rounded to float.
void model_light_part(const Model *model, const ModelPart *part, const Mat4 *turn, Vertex *out);

} // namespace orrelin
