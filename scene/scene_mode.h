#pragma once

namespace orrelin {

// The demo's three draw modes, by name: what the benchmarks label their results with and what
// orrelin-frame --mode takes. Other combinations of the MODE_ flags have no name.

// MODE_WIREFRAME, MODE_TEXTURE and MODE_COLOR, in the order Space steps through them.
inline constexpr int scene_mode_count = 3;
extern const int scene_modes[scene_mode_count];

// "wireframe", "texture" or "color" for the modes of scene_modes; null for any other value.
const char *scene_mode_name(int mode);

// The mode named name (as scene_mode_name gives it), or -1.
int scene_mode_parse(const char *name);

} // namespace orrelin
