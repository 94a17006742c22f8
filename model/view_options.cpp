#include "model/view_options.h"

#include <cerrno>
#include <cstdlib>

#include "model/frame_resolve.h"
#include "model/model_view.h"

namespace orrelin {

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

} // namespace orrelin
