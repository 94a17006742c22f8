// render_model and draw: a model file framed as orrelin-frame frames it or seen from a camera,
// and the caller's own triangles seen from a camera.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "model/frame_resolve.h"
#include "model/model.h"
#include "model/model_draw.h"
#include "model/model_view.h"
#include "python/arrays.h"
#include "python/module.h"
#include "python/view.h"
#include "raster/device.h"
#include "raster/mesh.h"

namespace orrelin_python {

namespace {

using namespace orrelin;

// A device released however the drawing ends.
struct OwnedDevice {
    // Zeroed so that the members read as null or 0 until init runs; init fills the device in place
    // and the destructor hands that same object back.
    Device device{};
    // render_model declares a second device that it initialises only when antialiasing, so the
    // destructor must know whether init ever ran.
    bool made = false;
    ~OwnedDevice() {
        if (made) device_release(&device);
    }
    // The null frame pointer makes the device hold its own pixel rows. device_init resets the
    // thread pool to null and clipping to CLIP_REJECT, so both settings have to come after it.
    // made is set straight after device_init, so a throw from the later calls would still release
    // the block.
    void init(int width, int height, int threads) {
        device_init(&device, width, height, nullptr);
        made = true;
        device_set_threads(&device, threads);
        device_set_clipping(&device, CLIP_CUT);
    }
};

// Builds a camera from the keywords, where None leaves the ModelCamera default in place. fov
// arrives already in radians, since draw passes it through parse_fov first. The check runs last
// because it judges the finished camera, and its message becomes a ValueError.
ModelCamera parse_camera(const py::handle &eye, const py::handle &target, const py::handle &up,
                         float fov, float near_plane, float far_plane) {
    ModelCamera camera;
    if (!eye.is_none()) camera.eye = parse_point(eye, "eye", 1);
    if (!target.is_none()) camera.target = parse_point(target, "target", 1);
    if (!up.is_none()) camera.up = parse_point(up, "up", 0);
    camera.fov = fov;
    camera.near_plane = near_plane;
    camera.far_plane = far_plane;
    std::string error;
    if (!model_camera_check(&camera, &error)) throw py::value_error(error);
    return camera;
}

// Turns a mesh result into a C++ exception, which pybind11 maps to MemoryError or RuntimeError. It
// touches no Python object, so it can be called while the GIL is released; unwinding takes the GIL
// back before the translation.
void throw_if_refused(int drawn) {
    if (drawn == MESH_NO_MEMORY) throw std::bad_alloc();
    if (drawn != MESH_OK) throw std::logic_error("the mesh was refused: " + std::to_string(drawn));
}

} // namespace

// Arguments are parsed with the GIL held, the model is loaded and drawn with it released, and it
// is retaken in between for warnings and for allocating the result array.
py::array_t<uint8_t> render_model(const py::handle &path, const py::handle &size, float yaw,
                                  float pitch, float zoom, const py::handle &mode,
                                  const py::handle &threads, const ViewArguments *arguments) {
    const std::string file = parse_path(path);
    int width = 0, height = 0;
    parse_size(size, &width, &height);
    const int thread_count = parse_threads(threads);
    ViewSettings settings;
    parse_view(arguments, yaw, pitch, zoom, &settings);
    const int n = settings.antialias;
    // The cast comes first so that the whole product is formed in 64 bits. Samples are counted,
    // not pixels: 1920x1080 with antialias 4 is 1920 * 1080 * 16 = 33,177,600.
    if (static_cast<long long>(width) * height * n * n > max_pixels)
        throw py::value_error("size " + std::to_string(width) + "x" + std::to_string(height) +
                              " with antialias " + std::to_string(n) + " is too large: at most " +
                              std::to_string(max_pixels) + " samples");

    auto model = std::make_unique<Model>();
    std::string error;
    bool loaded;
    {
        // Loading reads only C++ strings and the model, so other Python threads may run meanwhile.
        // The block ends before the error and the warnings are handled, as those need the GIL.
        py::gil_scoped_release unlocked;
        loaded = model_load(model.get(), file.c_str(), &error,
                            settings.root.empty() ? nullptr : settings.root.c_str());
    }
    if (!loaded) throw Error(error);
    // PyErr_WarnEx returns a negative value when the caller's warning filter turns the warning
    // into an exception. That exception is then passed on and nothing is drawn; the unique_ptr
    // frees the model.
    for (const std::string &warning : model->warnings)
        if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) < 0) throw py::error_already_set();
    // The default mode depends on the model, so mode can only be parsed once the file has loaded.
    const int draw_mode = parse_mode(mode, model_default_mode(model.get()));

    // Asked before any device exists, because device_init ends the whole process when its block
    // cannot be allocated. The enlarged size is the one that counts: 640x480 with antialias 2
    // needs a 1280x960 device.
    require_frame_memory(width * n, height * n);
    const bool transparent = settings.view.background == MODEL_BACKGROUND_NONE;
    py::array_t<uint8_t> frame = transparent ? rgba_array(width, height) : rgb_array(width, height);
    // Fetched while the GIL is held; the block below writes through the bare pointer and leaves
    // the array object alone.
    uint8_t *out = frame.mutable_data();
    {
        py::gil_scoped_release unlocked;
        // As orrelin-frame draws it: N x N samples a pixel on a device N times larger each side,
        // averaged down (and a transparent frame's alpha found) by frame_resolve.
        OwnedDevice resolved, samples;
        // With antialiasing this device only receives the averaged picture, so the threads go to
        // the larger one that is drawn on.
        resolved.init(width, height, n > 1 ? 1 : thread_count);
        if (n > 1) samples.init(width * n, height * n, thread_count);
        Device *device = n > 1 ? &samples.device : &resolved.device;
        // A fill of -1 means no choice was made and keeps the path device_init picked. Other
        // values have passed fill_path_available in parse_fill.
        if (settings.fill >= 0) device_set_fill(device, settings.fill);
        // Replaces the CLIP_CUT that init set, on the device that is actually drawn on.
        device_set_clipping(device, settings.clipping);
        ModelFrame model_frame;
        model_frame_init(&model_frame, model.get());
        throw_if_refused(settings.framed
                             ? model_render_frame(device, &model_frame, draw_mode, &settings.view)
                             : model_render_camera_view(device, &model_frame, draw_mode,
                                                        &settings.camera, &settings.view));
        // A transparent frame needs this step even at n = 1, where source and destination are the
        // same device. An opaque frame at n = 1 was drawn straight into resolved and skips it.
        if (n > 1 || transparent) frame_resolve(device, n, transparent, &resolved.device);
        if (transparent)
            pack_rgba(&resolved.device, out);
        else
            pack_rgb(&resolved.device, out);
    }
    return frame;
}

// Everything the caller passes is checked and copied before the GIL is released, so a bad argument
// raises before a device is made.
py::object draw(const py::handle &vertices, const py::handle &indices, const py::handle &uv,
                const py::handle &colors, const py::handle &texture, const py::handle &eye,
                const py::handle &target, const py::handle &up, const py::handle &fov,
                float near_plane, float far_plane, const py::handle &size, const py::handle &mode,
                bool depth, const py::handle &threads, const py::handle &background) {
    // Overwritten by each checked_array call, so a length must be read out before the next array
    // is checked.
    size_t sizes[3];
    const long xyz[2] = {-1, 3};
    py::array positions = checked_array<float>(vertices, "vertices", 2, xyz, sizes);
    const size_t n = sizes[0];
    py::array triangles = checked_array<int32_t>(indices, "indices", 2, xyz, sizes);
    const size_t m = sizes[0];
    // Both counts are later passed as int. Limiting m to INT_MAX / 3 also keeps the 3 * m corner
    // indices within int.
    if (n > INT_MAX) throw py::value_error("vertices: more than " + std::to_string(INT_MAX));
    if (m > INT_MAX / 3) throw py::value_error("indices: more than " + std::to_string(INT_MAX / 3));
    const float *p = static_cast<const float *>(positions.data());
    require_finite(p, 3 * n, "vertices");
    const int32_t *index = static_cast<const int32_t *>(triangles.data());
    // Each index is proved to name a vertex before the mesh is drawn. The flat position is turned
    // back into row and column for the message: k = 7 reads as indices[2, 1]. With no vertices, a
    // single triangle is enough to fail.
    for (size_t k = 0; k < 3 * m; k++)
        if (index[k] < 0 || static_cast<size_t>(index[k]) >= n)
            throw py::value_error("indices[" + std::to_string(k / 3) + ", " +
                                  std::to_string(k % 3) + "] = " + std::to_string(index[k]) +
                                  " lies outside the " + std::to_string(n) + " vertices");

    // n is at most INT_MAX here, so the cast holds even where long has 32 bits.
    const long per_vertex_uv[2] = {static_cast<long>(n), 2};
    const long per_vertex_rgb[2] = {static_cast<long>(n), 3};
    const float *tex = nullptr, *rgb = nullptr;
    // Declared outside the branches because tex and rgb point into these arrays and are read
    // further down.
    py::array uv_array, color_array, texture_array;
    if (!uv.is_none()) {
        uv_array = checked_array<float>(uv, "uv", 2, per_vertex_uv, sizes);
        tex = static_cast<const float *>(uv_array.data());
        require_finite(tex, 2 * n, "uv");
    }
    if (!colors.is_none()) {
        color_array = checked_array<float>(colors, "colors", 2, per_vertex_rgb, sizes);
        rgb = static_cast<const float *>(color_array.data());
        require_finite(rgb, 3 * n, "colors");
    }
    std::vector<uint32_t> texels;
    int tex_width = 0, tex_height = 0;
    if (!texture.is_none()) {
        const long any_rgb[3] = {-1, -1, 3};
        texture_array = checked_array<uint8_t>(texture, "texture", 3, any_rgb, sizes);
        // An empty side is refused as well as a large one; the limit is the one device_set_texture
        // applies.
        if (sizes[0] < 1 || sizes[1] < 1 || sizes[0] > DEVICE_MAX_TEXTURE_SIDE ||
            sizes[1] > DEVICE_MAX_TEXTURE_SIDE)
            throw py::value_error("texture: each side from 1 to " +
                                  std::to_string(DEVICE_MAX_TEXTURE_SIDE) + " texels");
        if (!tex) throw py::value_error("a texture needs uv, the texture coordinates");
        tex_height = static_cast<int>(sizes[0]);
        tex_width = static_cast<int>(sizes[1]);
        const uint8_t *t = static_cast<const uint8_t *>(texture_array.data());
        texels.resize(sizes[0] * sizes[1]);
        // Packs each texel as 0x00RRGGBB: (255, 128, 0) becomes 0xFF8000.
        for (size_t i = 0; i < texels.size(); i++)
            texels[i] = (uint32_t{t[3 * i]} << 16) | (uint32_t{t[3 * i + 1]} << 8) | t[3 * i + 2];
    }
    const ModelCamera camera =
        parse_camera(eye, target, up, parse_fov(fov, ModelCamera().fov), near_plane, far_plane);
    int width = 0, height = 0;
    parse_size(size, &width, &height);
    const int thread_count = parse_threads(threads);
    const int draw_mode = parse_mode(mode, texels.empty() ? MODE_COLOR : MODE_TEXTURE);
    // The mode is tested as a bit, so a mode that combines MODE_TEXTURE with others is refused
    // too.
    if ((draw_mode & MODE_TEXTURE) && texels.empty())
        throw py::value_error("the texture mode needs a texture");
    // A non-zero clear mode paints device_clear's grey slope, 230 at the top row down to 0 at the
    // bottom; a given background switches to mode 0, one plain colour.
    int clear = 1;
    uint32_t plain = 0;
    if (!background.is_none()) {
        const std::string bad = "bad background " + std::string(py::repr(background)) +
                                ": expected (r, g, b), each a whole number from 0 to 255";
        // A str is a sequence as well, so "abc" would pass the length test if it were not refused
        // by type. The length is asked last, since not every object has one.
        if (!py::isinstance<py::sequence>(background) || py::isinstance<py::str>(background) ||
            py::len(background) != 3)
            throw py::value_error(bad);
        py::sequence channels = py::reinterpret_borrow<py::sequence>(background);
        for (size_t i = 0; i < 3; i++) {
            py::object c = channels[i];
            if (!py::isinstance<py::int_>(c) || py::isinstance<py::bool_>(c))
                throw py::value_error(bad);
            const long long v = c.cast<long long>();
            if (v < 0 || v > 255) throw py::value_error(bad);
            // Shifts the earlier channels up as each arrives: (16, 32, 48) ends as 0x102030.
            plain = (plain << 8) | static_cast<uint32_t>(v);
        }
        clear = 0;
    }

    // The caller's arrays are copied while the GIL is held; the drawing reads only these.
    std::vector<Vertex> corners(n);
    // Corners without uv get (0, 0), and corners without colors get white.
    for (size_t i = 0; i < n; i++) {
        Vertex &v = corners[i];
        v.pos = {p[3 * i], p[3 * i + 1], p[3 * i + 2], 1};
        v.uv = tex ? TexCoord{tex[2 * i], tex[2 * i + 1]} : TexCoord{0, 0};
        v.color = rgb ? Color{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]} : Color{1, 1, 1};
        v.rhw = 1;
    }
    const std::vector<int> corner_index(index, index + 3 * m);

    require_frame_memory(width, height);
    py::array_t<uint8_t> frame_rgb = rgb_array(width, height);
    // Stays an empty array when no depth is asked for, and is then neither written nor returned.
    py::array_t<float> depth_buffer;
    if (depth)
        depth_buffer =
            py::array_t<float>({static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width)});
    uint8_t *out = frame_rgb.mutable_data();
    float *depth_out = depth ? depth_buffer.mutable_data() : nullptr;
    {
        py::gil_scoped_release unlocked;
        // Declared after unlocked, so it is destroyed first: the buffers are freed and the threads
        // stopped before the GIL is retaken.
        OwnedDevice owned;
        owned.init(width, height, thread_count);
        Device *device = &owned.device;
        // The device keeps pointers into texels instead of copying them, so the vector must
        // outlive the drawing. The sizes were checked above, so a refusal is reported as lack of
        // memory.
        if (!texels.empty() &&
            !device_set_texture(device, texels.data(), 4 * tex_width, tex_width, tex_height))
            throw std::bad_alloc();
        // Set before the clear, which reads it in mode 0. The clear also zeroes the depth rows.
        device->background = plain;
        device_clear(device, clear);
        Mat4 turn;
        model_place_camera(device, &camera, &turn);
        device->mode = draw_mode;
        throw_if_refused(device_draw_mesh(device, corners.data(), static_cast<int>(n),
                                          corner_index.data(), static_cast<int>(m)));
        pack_rgb(device, out);
        // A null depth_out ends the loop at once. Otherwise the pointer walks the output row by
        // row, top row first, and pixels that no triangle reached keep the cleared 0.
        for (int y = 0; depth_out && y < height; y++)
            for (int x = 0; x < width; x++) *depth_out++ = device->depth_rows[y][x];
    }
    if (depth) return py::make_tuple(frame_rgb, depth_buffer);
    return frame_rgb;
}

} // namespace orrelin_python
