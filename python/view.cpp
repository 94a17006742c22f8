/*
 * Turns the Python keywords of a model view into a ViewSettings, raising on the first one that is
 * wrong. parse_view leads: it decides between the framing view and a camera, refuses keywords that
 * belong to the other choice, then gives each option to a small parser. Text options pass through
 * optional_text, where None selects a default. Errors leave as exceptions after some settings are
 * already written, so the result is usable only when parse_view returns. All of it reads Python
 * objects and must run with the GIL held.
 */
#include "python/view.h"

#include "model/frame_resolve.h"
#include "model/view_options.h"
#include "python/arrays.h"
#include "raster/fill_path.h"

namespace orrelin_python {

namespace {

using namespace orrelin;

// The tool's message for --name, about the keyword name: "bad --fov '0'" reads "bad fov '0'".
std::string keyword_message(std::string message) {
    // The search resumes where the pair was removed, so a run such as "----" is erased completely.
    for (size_t at = message.find("--"); at != std::string::npos; at = message.find("--", at))
        message.erase(at, 2);
    return message;
}

// Python's bool is a subclass of int, so True would otherwise count as 1.
bool is_whole(const py::handle &value) {
    return py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value);
}

// None gives 1, one sample a pixel. A float such as 2.0 is refused, not rounded.
int parse_antialias(const py::handle &antialias) {
    if (antialias.is_none()) return 1;
    if (is_whole(antialias)) {
        const long long v = antialias.cast<long long>();
        if (v >= 1 && v <= FRAME_MAX_SAMPLES) return static_cast<int>(v);
    }
    throw py::value_error("bad antialias " + std::string(py::repr(antialias)) +
                          ": expected a whole number from 1 to " +
                          std::to_string(FRAME_MAX_SAMPLES));
}

void parse_background(const py::handle &background, ModelView *view) {
    std::string text;
    // None leaves the background already in view untouched.
    if (!optional_text(background, "background", &text)) return;
    std::string error;
    if (!view_parse_background(text.c_str(), &view->background, &view->background_color, &error))
        throw py::value_error(keyword_message(error));
}

int parse_filter(const py::handle &filter) {
    std::string text;
    if (!optional_text(filter, "filter", &text)) return MODEL_FILTER_FILE;
    if (text == "nearest") return MODEL_FILTER_NEAREST;
    if (text == "bilinear") return MODEL_FILTER_BILINEAR;
    if (text == "trilinear") return MODEL_FILTER_TRILINEAR;
    throw py::value_error("bad filter '" + text + "': expected nearest, bilinear or trilinear");
}

// None gives CLIP_CUT, although a new device starts with CLIP_REJECT; render_model sets the result
// on its device either way.
int parse_clip(const py::handle &clip) {
    std::string text;
    if (!optional_text(clip, "clip", &text)) return CLIP_CUT;
    if (text == "reject") return CLIP_REJECT;
    if (text == "cut") return CLIP_CUT;
    throw py::value_error("bad clip '" + text + "': expected reject or cut");
}

// Unknown names and known paths that cannot run here get separate messages. The -1 for None tells
// render_model to leave the device's fill alone.
int parse_fill(const py::handle &fill) {
    std::string text;
    if (!optional_text(fill, "fill", &text)) return -1;
    const int path = fill_path_parse(text.c_str());
    if (path < 0)
        throw py::value_error("bad fill '" + text + "': expected reference, portable or avx2");
    if (!fill_path_available(path))
        throw py::value_error("fill " + text + " is not available on this processor or build");
    return path;
}

} // namespace

// A false return leaves text as it was, so callers must act on the result before reading it.
bool optional_text(const py::handle &value, const char *name, std::string *text) {
    if (value.is_none()) return false;
    if (!py::isinstance<py::str>(value))
        throw py::type_error(std::string(name) + " must be a str, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    *text = value.cast<std::string>();
    return true;
}

// The fallback is returned as it is, so it must already be in radians, while a given fov is
// converted: 90 becomes about 1.5708.
float parse_fov(const py::handle &fov, float fallback) {
    if (fov.is_none()) return fallback;
    const std::string bad =
        "bad fov " + std::string(py::repr(fov)) + ": expected degrees from 1 to 179";
    if (py::isinstance<py::bool_>(fov) ||
        !(py::isinstance<py::int_>(fov) || py::isinstance<py::float_>(fov)))
        throw py::value_error(bad);
    // Rounded to a float first, as strtof reads --fov, then checked and turned into radians.
    const float degrees = fov.cast<float>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(degrees >= 1.0f && degrees <= 179.0f)) throw py::value_error(bad);
    return degrees * MODEL_DEGREE;
}

void parse_view(const ViewArguments *arguments, float yaw, float pitch, float zoom,
                ViewSettings *settings) {
    const ViewArguments &a = *arguments;
    std::string camera_text;
    const bool camera_given = optional_text(a.camera, "camera", &camera_text);
    // Either way of placing a camera, eye or the camera text, turns the framing view off.
    settings->framed = a.eye.is_none() && !camera_given;
    // NaN fails the first test. Infinity passes it, but infinity minus itself is NaN, which
    // differs from 0; for a finite zoom the difference is exactly 0.
    if (!(zoom > 0.0f) || zoom - zoom != 0.0f)
        throw py::value_error("bad zoom " + std::string(py::repr(py::float_(zoom))) +
                              ": expected a positive number");
    const py::handle placing[] = {a.eye, a.target, a.up};
    const char *placing_names[] = {"eye", "target", "up"};
    for (int k = 0; camera_given && k < 3; k++)
        if (!placing[k].is_none())
            throw py::value_error(std::string("camera gives eye, target, up and fov in its "
                                              "text; ") +
                                  placing_names[k] + " is not taken beside it");
    // Reached with camera text only when target and up are None, so this catches them standing
    // alone.
    if (a.eye.is_none() && !(a.target.is_none() && a.up.is_none()))
        throw py::value_error("target and up place a camera, which needs eye");
    // As orrelin-frame refuses --yaw beside --camera: the framing view's keywords, given.
    const char *fixed_by = camera_given ? "camera" : "eye";
    // yaw, pitch and zoom arrive as plain floats, so "given" means different from the default:
    // zoom=1.0 beside eye passes. fov is refused only beside the camera text, because a camera
    // placed by eye takes its lens from that keyword.
    const bool turned[] = {yaw != MODEL_VIEW_YAW, pitch != MODEL_VIEW_PITCH, zoom != 1.0f,
                           camera_given && !a.fov.is_none()};
    const char *framing[] = {"yaw", "pitch", "zoom", "fov"};
    for (int k = 0; !settings->framed && k < 4; k++)
        if (turned[k])
            throw py::value_error(std::string(fixed_by) + " fixes the view; " + framing[k] +
                                  " belongs to the framing view");
    ModelView *view = &settings->view;
    view->yaw = yaw;
    view->pitch = pitch;
    view->zoom = zoom;
    // Beside camera text fov is None by now, so this yields the default; the camera's own lens
    // comes from its text.
    view->fov = parse_fov(a.fov, MODEL_VIEW_FOV);
    view->filter = parse_filter(a.filter);
    parse_background(a.background, view);
    ModelCamera *camera = &settings->camera;
    std::string error;
    if (camera_given && !view_parse_camera(camera_text.c_str(), camera, &error))
        throw py::value_error(keyword_message(error));
    if (!a.eye.is_none()) {
        // The keywords' camera takes --camera's defaults: the framing view's lens.
        camera->eye = parse_point(a.eye, "eye", 1);
        if (!a.target.is_none()) camera->target = parse_point(a.target, "target", 1);
        if (!a.up.is_none()) camera->up = parse_point(a.up, "up", 0);
        camera->fov = parse_fov(a.fov, MODEL_VIEW_FOV);
        // Checked after all four parts are set, since the check takes the camera as a whole.
        if (!model_camera_check(camera, &error)) throw py::value_error(error);
    }
    settings->antialias = parse_antialias(a.antialias);
    settings->clipping = parse_clip(a.clip);
    settings->fill = parse_fill(a.fill);
    if (!a.root.is_none()) settings->root = parse_path(a.root);
}

} // namespace orrelin_python
