#include "model/view_options.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "model/frame_resolve.h"
#include "model/model_view.h"

namespace orrelin {

namespace {

// One coordinate of --camera: the whole text one float as strtof reads it, without leading
// blanks, in range and finite.
bool parse_coordinate(const std::string &text, float *value, std::string *error) {
    const char *p = text.c_str(), *why = nullptr;
    float v = 0;
    if (*p == '\0')
        why = "empty";
    else if (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        why = "leading blank";
    if (!why) {
        char *end = nullptr;
        errno = 0;
        v = std::strtof(p, &end);
        if (end == p)
            why = "not a number";
        else if (*end != '\0')
            why = "junk after the number";
        else if (errno == ERANGE)
            why = "out of the range of a float";
    }
    if (why) {
        *error = "bad coordinate '" + text + "': " + why;
        return false;
    }
    if (v - v != 0.0f) {
        *error = "'" + text + "' is not finite";
        return false;
    }
    *value = v;
    return true;
}

// One x,y,z point of --camera.
bool parse_point(const std::string &text, float w, Vec4 *point, std::string *error) {
    float xyz[3];
    size_t start = 0;
    for (int k = 0; k < 3; k++) {
        const size_t comma = k < 2 ? text.find(',', start) : text.size();
        if (comma == std::string::npos) {
            *error = "'" + text + "' is not x,y,z";
            return false;
        }
        if (!parse_coordinate(text.substr(start, comma - start), &xyz[k], error)) return false;
        start = comma + 1;
    }
    *point = {xyz[0], xyz[1], xyz[2], w};
    return true;
}

} // namespace

bool view_parse_fov(const char *text, float *fov, std::string *error) {
    const char *why = nullptr;
    float v = 0;
    if (*text == '\0' || *text == ' ' || (*text >= '\t' && *text <= '\r')) {
        why = "expected degrees from 1 to 179";
    } else {
        char *end = nullptr;
        errno = 0;
        v = std::strtof(text, &end);
        if (end == text || *end != '\0')
            why = "not a number";
        else if (errno == ERANGE || !(v >= 1.0f && v <= 179.0f))
            why = "expected degrees from 1 to 179";
    }
    if (why) {
        *error = std::string("bad --fov '") + text + "': " + why;
        return false;
    }
    *fov = v * MODEL_DEGREE;
    return true;
}

bool view_parse_background(const char *text, int *background, uint32_t *color, std::string *error) {
    const std::string name = text;
    if (name == "ramp" || name == "none") {
        *background = name == "ramp" ? MODEL_BACKGROUND_RAMP : MODEL_BACKGROUND_NONE;
        return true;
    }
    uint32_t v = 0;
    bool hex = name.size() == 6;
    for (size_t i = 0; hex && i < 6; i++) {
        const char c = name[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        hex = d >= 0;
        v = v << 4 | static_cast<uint32_t>(d & 15);
    }
    if (!hex) {
        *error = "bad --background '" + name +
                 "': expected ramp, none or a colour RRGGBB of six hexadecimal digits";
        return false;
    }
    *background = MODEL_BACKGROUND_COLOR;
    *color = v;
    return true;
}

bool view_parse_antialias(const char *text, int *antialias, std::string *error) {
    const char c = text[0];
    if (c < '1' || c > '0' + FRAME_MAX_SAMPLES || text[1] != '\0') {
        *error = std::string("bad --antialias '") + text + "': expected a whole number from 1 to " +
                 std::to_string(FRAME_MAX_SAMPLES);
        return false;
    }
    *antialias = c - '0';
    return true;
}

bool view_parse_camera(const char *text, ModelCamera *camera, std::string *error) {
    std::vector<std::string> parts;
    const std::string whole = text;
    size_t start = 0;
    for (;;) {
        const size_t colon = whole.find(':', start);
        parts.push_back(whole.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    const std::string bad = std::string("bad --camera '") + text + "': ";
    if (parts.size() < 3 || parts.size() > 4) {
        *error = bad + "expected EYE:TARGET:UP[:FOV], each point x,y,z";
        return false;
    }
    ModelCamera c = *camera;
    c.fov = MODEL_VIEW_FOV;
    std::string why;
    if (!parse_point(parts[0], 1, &c.eye, &why) || !parse_point(parts[1], 1, &c.target, &why) ||
        !parse_point(parts[2], 0, &c.up, &why) ||
        (parts.size() == 4 && !view_parse_fov(parts[3].c_str(), &c.fov, &why)) ||
        !model_camera_check(&c, &why)) {
        *error = bad + why;
        return false;
    }
    *camera = c;
    return true;
}

} // namespace orrelin
