#pragma once

// The model view's command-line options, read the same way by orrelin-frame and the demo.

#include <cstdint>
#include <string>

#include "model_draw.h"

namespace orrelin {

// --fov: degrees from 1 to 179, the whole text one float as strtof reads it; *fov gets radians
// (degrees * MODEL_DEGREE). False, with one line in *error, for anything else.
bool view_parse_fov(const char *text, float *fov, std::string *error);

// --background: ramp, none, or a colour of six hexadecimal digits RRGGBB, either case.
// *background gets a MODEL_BACKGROUND_ value, *color the colour's 0x00RRGGBB.
bool view_parse_background(const char *text, int *background, uint32_t *color, std::string *error);

// --antialias: a whole number from 1 to FRAME_MAX_SAMPLES.
bool view_parse_antialias(const char *text, int *antialias, std::string *error);

// --camera EYE:TARGET:UP[:FOV]: three points x,y,z, each coordinate the whole text of one finite
// float as strtof reads it, and the vertical field of view in degrees as --fov takes it (default
// MODEL_VIEW_FOV, the framing view's lens). The camera (its near and far planes as *camera has
// them) must pass model_camera_check. *camera is written only when the text is good.
bool view_parse_camera(const char *text, ModelCamera *camera, std::string *error);

} // namespace orrelin
