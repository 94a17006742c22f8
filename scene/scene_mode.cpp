#include "scene/scene_mode.h"

#include <cstring>

#include "raster/device.h"

namespace orrelin {

namespace {

struct NamedMode {
    int mode;
    const char *name;
};

// The one table of names; constexpr, so scene_modes below is set before any code runs.
constexpr NamedMode named_modes[scene_mode_count] = {
    {MODE_WIREFRAME, "wireframe"}, {MODE_TEXTURE, "texture"}, {MODE_COLOR, "color"}};

} // namespace

const int scene_modes[scene_mode_count] = {named_modes[0].mode, named_modes[1].mode,
                                           named_modes[2].mode};

const char *scene_mode_name(int mode) {
    for (const auto &named : named_modes)
        if (named.mode == mode) return named.name;
    return nullptr;
}

int scene_mode_parse(const char *name) {
    for (const auto &named : named_modes)
        if (std::strcmp(name, named.name) == 0) return named.mode;
    return -1;
}

} // namespace orrelin
