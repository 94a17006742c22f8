// KHR_lights_punctual: the document's directional, point and spot lights, each placed where a
// node names it, by that node's world matrix.
#include <cmath>
#include <string>
#include <vector>

#include "model/gltf.h"

namespace orrelin {

namespace {

constexpr const char EXTENSION[] = "KHR_lights_punctual";

// The extension's object in the extensions of object, or -1.
bool extension_of(Gltf *g, int object, const std::string &where, int *out) {
    *out = -1;
    // An object without extensions, or without this one, is no error: the result is true and *out
    // stays -1. False is kept for a member of the wrong type.
    const int extensions = json_member(&g->doc, object, "extensions");
    if (extensions < 0) return true;
    if (g->at(extensions).type != JSON_OBJECT)
        return g->fail(where + ".extensions is not an object");
    *out = json_member(&g->doc, extensions, EXTENSION);
    if (*out >= 0 && g->at(*out).type != JSON_OBJECT)
        return g->fail(where + ".extensions." + EXTENSION + " is not an object");
    return true;
}

// The cosine is worked out in double and rounded to float once, at the end.
float cosine(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// Fills *light from one entry of the lights list. Members that are absent leave the field as it
// came, so the caller must pass a default ModelLight.
bool read_light(Gltf *g, int object, const std::string &where, ModelLight *light) {
    const std::string *type;
    if (!gltf_string(g, object, "type", where, &type)) return false;
    if (!type) return g->fail(where + ".type is missing");
    if (*type == "directional")
        light->type = MODEL_LIGHT_DIRECTIONAL;
    else if (*type == "point")
        light->type = MODEL_LIGHT_POINT;
    else if (*type == "spot")
        light->type = MODEL_LIGHT_SPOT;
    else
        return g->fail(where + ".type '" + type->substr(0, 20) +
                       "' is not directional, point or spot");
    float colour[3] = {1, 1, 1};
    if (!gltf_floats(g, object, "color", where, 3, colour)) return false;
    // The test is written as a negated range, so a NaN would fail it as well; the two tests for
    // intensity and range below follow the same form.
    for (int k = 0; k < 3; k++)
        if (!(colour[k] >= 0.0f && colour[k] <= 1.0f))
            return g->fail(where + ".color[" + std::to_string(k) + "] is " +
                           std::to_string(colour[k]) + ": not within 0 .. 1");
    light->colour = {colour[0], colour[1], colour[2]};
    const int intensity = json_member(&g->doc, object, "intensity");
    if (intensity >= 0) {
        if (!gltf_number(g, intensity, where + ".intensity", &light->intensity)) return false;
        if (!(light->intensity >= 0.0f))
            return g->fail(where + ".intensity is " + std::to_string(light->intensity) +
                           ": negative");
    }
    const int range = json_member(&g->doc, object, "range");
    if (range >= 0) {
        // The range is checked before a directional light discards it, so a zero or negative one
        // fails the load for every type of light.
        if (!gltf_number(g, range, where + ".range", &light->range)) return false;
        if (!(light->range > 0.0f))
            return g->fail(where + ".range is " + std::to_string(light->range) + ": not positive");
        // A directional light reaches everywhere; glTF gives it no range.
        if (light->type == MODEL_LIGHT_DIRECTIONAL) light->range = 0;
    }
    if (light->type != MODEL_LIGHT_SPOT) return true;
    const int spot = json_member(&g->doc, object, "spot");
    // Without a spot object, or without one of its angles, the cone runs from 0 to a quarter of
    // pi. These defaults go through the same checks as angles read from the file: an
    // innerConeAngle of 0.8 with no outerConeAngle fails, as 0.8 is not below 0.785.
    float inner = 0, outer = 0.78539819f;
    const std::string spot_where = where + ".spot";
    if (spot >= 0) {
        if (g->at(spot).type != JSON_OBJECT) return g->fail(spot_where + " is not an object");
        const int i = json_member(&g->doc, spot, "innerConeAngle");
        const int o = json_member(&g->doc, spot, "outerConeAngle");
        if ((i >= 0 && !gltf_number(g, i, spot_where + ".innerConeAngle", &inner)) ||
            (o >= 0 && !gltf_number(g, o, spot_where + ".outerConeAngle", &outer)))
            return false;
    }
    if (!(outer > 0.0f && outer <= 1.5707964f))
        return g->fail(spot_where + ".outerConeAngle is " + std::to_string(outer) +
                       ": not within 0 .. pi / 2");
    if (!(inner >= 0.0f && inner < outer))
        return g->fail(spot_where + ".innerConeAngle is " + std::to_string(inner) +
                       ": not at least 0 and less than the outer angle");
    // Cosine falls as the angle grows, so the inner cone has the larger value: the default angles
    // give 1 and about 0.707.
    light->cos_inner = cosine(inner);
    // With inner 0 and outer 0.0001 both cosines round to 1 in single precision. The step below
    // then lowers cos_outer to about 0.999999, which keeps cos_inner strictly greater.
    light->cos_outer = cosine(outer);
    // Angles so close that their cosines meet leave no room between the cones: a hard edge.
    if (!(light->cos_inner > light->cos_outer)) light->cos_outer = light->cos_inner - 1e-6f;
    return true;
}

} // namespace

// Reads the light definitions into g->lights; none reaches the model until a node names it. This
// has to run before gltf_node_light, which checks its indices against that list.
bool gltf_lights(Gltf *g) {
    int extension;
    if (!extension_of(g, 0, "the document", &extension)) return false;
    if (extension < 0) return true;
    const std::string where = std::string(EXTENSION) + ".";
    std::vector<int> objects;
    if (!gltf_objects(g, extension, "lights", where, &objects)) return false;
    // Every entry starts as a default ModelLight, which is what read_light relies on for absent
    // members. Entries keep the document's order, so a node's index finds the right one.
    g->lights.assign(objects.size(), ModelLight{});
    for (size_t i = 0; i < objects.size(); i++)
        if (!read_light(g, objects[i], where + gltf_indexed("lights", i), &g->lights[i]))
            return false;
    return true;
}

// Adds to the model the light that this node names, if it names one. Several nodes may name the
// same light, and each adds its own placed copy.
bool gltf_node_light(Gltf *g, int node, const std::string &where, const Mat4 *world) {
    int extension;
    if (!extension_of(g, node, where, &extension)) return false;
    if (extension < 0) return true;
    int index = -1;
    if (!gltf_index(g, extension, "light", where + ".extensions." + EXTENSION, g->lights.size(),
                    true, &index))
        return false;
    // The limit is on lights placed, not on lights defined: one definition named by many nodes can
    // reach it.
    if (g->model->lights.size() >= static_cast<size_t>(MODEL_MAX_LIGHTS)) {
        // Built in steps: GCC 12's i686 build misreads "literal" + string&& as overlapping.
        std::string message = "more than ";
        message += std::to_string(MODEL_MAX_LIGHTS);
        message += " lights placed";
        return g->fail(message);
    }
    // A copy, so that placing the light leaves the definition in g->lights as it was for the next
    // node.
    ModelLight light = g->lights[static_cast<size_t>(index)];
    // The light sits at the node's origin and shines along its -z axis.
    const Vec4 origin = {0, 0, 0, 1}, axis = {0, 0, -1, 0};
    // The origin has w = 1 and picks up the matrix's translation; the axis has w = 0 and does not.
    // A node moved by (5, 0, 0) puts the light there, still shining along -z.
    mat4_apply(&light.position, &origin, world);
    light.position.w = 1;
    Vec4 direction;
    mat4_apply(&direction, &axis, world);
    // Scale in the node's matrix changes the length of the axis, so the direction is made a unit
    // vector again.
    light.direction = model_unit_normal(direction);
    std::string why;
    if (!model_position_ok(&light.position, &why))
        return g->fail(where + ": its light placed by the node: " + why);
    // A matrix that scales z to 0 sends the axis to the zero vector, leaving nowhere to shine. A
    // point light has no use for a direction, so it is let through.
    if (light.type != MODEL_LIGHT_POINT && light.direction.x == 0.0f && light.direction.y == 0.0f &&
        light.direction.z == 0.0f)
        return g->fail(where + ": its light has no direction: the node's matrix flattens it");
    g->model->lights.push_back(light);
    return true;
}

} // namespace orrelin
