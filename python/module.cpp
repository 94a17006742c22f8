// The Python module orrelin: golden images from Python (docs/python.md).
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "model/model_view.h"
#include "python/module.h"
#include "python/view.h"

namespace py = pybind11;
using namespace pybind11::literals;
using namespace orrelin_python;

PYBIND11_MODULE(orrelin, m) {
    m.doc() = "Orrelin's frames in numpy arrays: the same bits on every processor, for golden "
              "images.";
    m.attr("__version__") = ORRELIN_VERSION;
    py::register_exception<Error>(m, "Error");
    const py::object none = py::none();
    m.def(
        "render_model",
        [](const py::handle &path, const py::handle &size, float yaw, float pitch, float zoom,
           const py::handle &mode, const py::handle &threads, const py::handle &eye,
           const py::handle &target, const py::handle &up, const py::handle &fov,
           const py::handle &camera, const py::handle &background, const py::handle &antialias,
           const py::handle &filter, const py::handle &clip, const py::handle &fill,
           const py::handle &root) {
            const ViewArguments view = {eye,       target, up,   fov,  camera, background,
                                        antialias, filter, clip, fill, root};
            return render_model(path, size, yaw, pitch, zoom, mode, threads, &view);
        },
        "path"_a, "size"_a = py::make_tuple(960, 720), "yaw"_a = orrelin::MODEL_VIEW_YAW,
        "pitch"_a = orrelin::MODEL_VIEW_PITCH, "zoom"_a = 1.0f, "mode"_a = none, "threads"_a = none,
        py::kw_only(), "eye"_a = none, "target"_a = none, "up"_a = none, "fov"_a = none,
        "camera"_a = none, "background"_a = none, "antialias"_a = none, "filter"_a = none,
        "clip"_a = none, "fill"_a = none, "root"_a = none,
        "render_model(path, size=(960, 720), yaw=0.5, pitch=0.35, zoom=1, mode=None, "
        "threads=None, *, eye=None, target=None, up=None, fov=None, camera=None, "
        "background=None, "
        "antialias=None, filter=None, clip=None, fill=None, root=None)\n\n"
        "The model file at path drawn as orrelin-frame --model draws it, each keyword its "
        "option of the same name: a uint8 array of shape (height, width, 3), row 0 at the top, "
        "or (height, width, 4) with background='none'. fov is in degrees. A camera in the "
        "file's coordinates replaces the framing view: camera='EYE:TARGET:UP[:FOV]' as "
        "--camera takes it, or eye (and target, up, fov).");
    m.def("draw", &draw, "vertices"_a, "indices"_a, py::kw_only(), "uv"_a = none, "colors"_a = none,
          "texture"_a = none, "eye"_a = none, "target"_a = none, "up"_a = none, "fov"_a = 90,
          "near"_a = 1.0f, "far"_a = 500.0f, "size"_a = py::make_tuple(960, 720), "mode"_a = none,
          "depth"_a = false, "threads"_a = none, "background"_a = none,
          "draw(vertices, indices, *, uv=None, colors=None, texture=None, eye=(0, 0, 5), "
          "target=(0, 0, 0), up=(0, 1, 0), fov=90, near=1, far=500, size=(960, 720), "
          "mode=None, depth=False, threads=None, background=None)\n\n"
          "Triangles of one's own (float32 (n, 3) vertices, int32 (m, 3) indices) seen from a "
          "camera (fov in degrees): the frame as a uint8 (height, width, 3) array, and with "
          "depth=True also the "
          "depth buffer (1/w, 0 where nothing is drawn) as float32 (height, width).");
    m.def("read_png", &read_png, "path"_a,
          "read_png(path)\n\nThe PNG file at path as a uint8 (height, width, 3) array, or "
          "(height, width, 4), RGBA, for a file with alpha.");
    m.def("write_png", &write_png, "path"_a, "image"_a,
          "write_png(path, image)\n\nWrites a uint8 (height, width, 3) array as an RGB PNG "
          "file, or a (height, width, 4) one as RGBA, complete or not at all.");
    // compare's result: still the tuple (count, bbox, diff) it always was, with names and the
    // verdict under the tolerance beside.
    py::exec(R"py(
class Comparison(tuple):
    """compare's result: the tuple (count, bbox, diff), and passes, whether the pictures agree
    within the tolerance (exactly, without one)."""

    def __new__(cls, count, bbox, diff, passes):
        result = tuple.__new__(cls, (count, bbox, diff))
        result.passes = passes
        return result

    count = property(lambda self: self[0], doc="how many pixels differ (beyond the levels)")
    bbox = property(lambda self: self[1], doc="their box (left, top, right, bottom), or None")
    diff = property(lambda self: self[2], doc="where they differ: white, grey within the levels")

    def __repr__(self):
        return f"Comparison(count={self[0]}, bbox={self[1]}, passes={self.passes})"
)py",
             m.attr("__dict__"));
    m.attr("Comparison").attr("__module__") = "orrelin";
    m.def("compare", &compare, "a"_a, "b"_a, "tolerance"_a = none,
          "compare(a, b, tolerance=None)\n\nPixel by pixel, as orrelin-frame --compare: a "
          "Comparison, the tuple (count, bbox, diff) of the number of pixels that differ, "
          "their bounding box (left, top, right, bottom), inclusive, or None, and a uint8 "
          "picture, black where they agree, white where they differ, grey where they differ "
          "within the tolerance's levels; its passes says whether they agree within it. "
          "tolerance is LEVELS or (LEVELS, PIXELS), as --tolerance takes them; None is exact. "
          "(height, width, 4) pictures are compared on all four channels.");
}
