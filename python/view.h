#pragma once

// render_model's view options, read as orrelin-frame reads its own: the same names, the same
// checks and the same one-line messages (with the keyword in place of --option).

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "model/model_draw.h"
#include "model/model_view.h"
#include "raster/device.h"

namespace orrelin_python {

namespace py = pybind11;

// The keywords as Python hands them, None where not given.
struct ViewArguments {
    py::handle eye, target, up, fov, camera, background, antialias, filter, clip, fill, root;
};

// What a frame of a model is drawn with, beside its size, mode and threads.
struct ViewSettings {
    bool framed = true;          // the framing view; false: camera
    orrelin::ModelView view;     // yaw, pitch, zoom, lens, filter and background
    orrelin::ModelCamera camera; // with eye
    int antialias = 1;           // samples a pixel on each side
    int clipping = orrelin::CLIP_CUT;
    int fill = -1; // a FillPath, or -1 for the device's default
    std::string root;
};

// The degrees of fov (1 to 179, as --fov takes them) as radians; fallback where None.
float parse_fov(const py::handle &fov, float fallback);

// Every view keyword checked; yaw, pitch and zoom already read.
void parse_view(const ViewArguments *arguments, float yaw, float pitch, float zoom,
                ViewSettings *settings);

// None or the keyword's text: TypeError naming the keyword for anything else.
bool optional_text(const py::handle &value, const char *name, std::string *text);

} // namespace orrelin_python
