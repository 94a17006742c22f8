// orrelin-frame: renders one frame of the demo's cube or of a model file headless, writes it as
// PNG (to a file or standard output) and optionally as raw packed pixels, and compares it with a
// reference PNG.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "model/file_output.h"
#include "model/frame_compare.h"
#include "model/frame_resolve.h"
#include "model/model.h"
#include "model/model_view.h"
#include "model/png.h"
#include "model/view_options.h"
#include "raster/device.h"
#include "scene/scene_mode.h"
#include "tools/frame.h"

using namespace orrelin;

namespace {

constexpr int exit_io = 1;
constexpr int exit_usage = 2;
constexpr int exit_differs = 3;

// Largest frame accepted: 64 Mi pixels (8192 x 8192), about 1.2 GB for the device, the packed
// copies and the encoder together.
constexpr int64_t max_pixels = int64_t{1} << 26;

const char usage[] =
    "Usage: orrelin-frame [--mode wireframe|texture|color|N] [--angle A] [--distance D]\n"
    "                     [--size WxH] [--fill reference|portable|avx2] [--threads N]\n"
    "                     [--clip reject|cut] [--filter nearest|bilinear|trilinear]\n"
    "                     [--background RRGGBB|ramp|none] [--antialias N]\n"
    "                     [--out FILE.png|-] [--raw FILE] [--compare REF.png [--diff DIFF.png]]\n"
    "       orrelin-frame --model FILE [--root DIR] [--yaw Y] [--pitch P] [--zoom Z] [--fov F]\n"
    "                     [--mode M] [--size WxH] [--fill F] [--threads N] [--clip reject|cut]\n"
    "                     [--filter F] [--background B] [--antialias N]\n"
    "                     [--out FILE.png|-] [--raw FILE] [--compare REF.png [--diff DIFF.png]]\n"
    "\n"
    "Renders one frame of the demo's cube, or of a model file (Wavefront OBJ with its MTL, glTF\n"
    "or binary glTF), without a window and writes it as an 8-bit RGB PNG (RGBA with\n"
    "--background none).\n"
    "\n"
    "  --mode M      wireframe, texture, color, or a raw mode value N from 0 to 7:\n"
    "                the sum of 1 (edges as lines), 2 (texture) and 4 (vertex colour);\n"
    "                texture wins over colour, lines lie on top, and 0 leaves just the grey ramp.\n"
    "                Default: wireframe for the cube; for a model texture where it has a\n"
    "                texture, color (lit) where not; its parts without a texture draw texture\n"
    "                as their lit colour\n"
    "  --angle A     the cube's rotation in radians (default 1.0)\n"
    "  --distance D  the camera's position on the x axis (default 3.5)\n"
    "  --model FILE  draw this model instead of the cube, framed so that its bounding sphere\n"
    "                fills the view, seen from the front (the file's +z side, +y up), a little\n"
    "                from its right and from above (--yaw 0.5 --pitch 0.35)\n"
    "  --root DIR    read the model and every file it names only from inside DIR, links\n"
    "                followed; any other file is refused with one message, whether or not it\n"
    "                exists (for services that draw files from strangers)\n"
    "  --yaw Y       turn the model about its vertical axis by Y radians, its right side\n"
    "                toward the viewer (default 0.5; 0 looks straight at its front)\n"
    "  --pitch P     then about the horizontal axis by P radians, its top toward the viewer\n"
    "                (default 0.35; 0 looks level)\n"
    "  --zoom Z      bring the camera Z times nearer, a positive number (default 1)\n"
    "  --fov F       the model view's vertical field of view in degrees, from 1 to 179\n"
    "                (default 40; 90 is the cube's lens); the model fills it the same way\n"
    "  --clip C      triangles not wholly in view: reject drops them, cut cuts them at the\n"
    "                near and far planes (default: reject for the cube, cut for a model)\n"
    "  --filter F    how texels are filtered: nearest, bilinear, or trilinear (bilinear\n"
    "                within the two nearest mipmap levels when minified, blended between\n"
    "                them). Default: nearest for the cube; for a model what its file says\n"
    "  --background B  what is behind the picture: ramp (the grey ramp, the default), a\n"
    "                colour RRGGBB in hexadecimal, or none: an RGBA PNG, transparent where\n"
    "                nothing was drawn (--raw words then carry the alpha in their top byte)\n"
    "  --antialias N draw N x N samples a pixel, N from 1 (the default) to 4, averaged in\n"
    "                integer arithmetic; every path and thread count gives the same bits\n"
    "  --size WxH    frame size in pixels (default 960x720; at most 67108864 pixels, the\n"
    "                samples of --antialias included)\n"
    "  --fill F      how trapezoids are filled: reference (the plain row walk), portable or\n"
    "                avx2; every path draws the same bits (default: ORRELIN_FILL, else the\n"
    "                fastest this processor runs)\n"
    "  --threads N   threads that draw, from 1 to 64; every count draws the same bits\n"
    "                (default: one per processor, as a single frame has nothing else to do)\n"
    "  --out FILE    the PNG file to write; its name ends in .png, in any case; - writes the\n"
    "                PNG to standard output. Required unless --compare is given\n"
    "  --raw FILE    also write the frame as packed 32-bit words 0x00RRGGBB, little-endian,\n"
    "                row 0 (the top) first, 4 * W * H bytes\n"
    "  --compare REF compare the frame with the PNG file REF pixel by pixel: exit status 3 and\n"
    "                one line (how many pixels differ and their bounding box) when they differ\n"
    "  --diff FILE   with --compare, where they differ, write a PNG of the frame's size,\n"
    "                black where the pixels agree and white where they differ\n"
    "  -h, --help    show this text and exit\n"
    "\n"
    "A, D, Y, P, Z and F are single-precision floats as strtof reads them (\"nan\" and \"inf\"\n"
    "included for A, D, Y and P); the whole argument must be a number. Options may also be\n"
    "written --name=value, and each may be given once.\n"
    "Each file is written to a temporary beside it and renamed, so it is complete or absent.\n"
    "Exit status: 0 on success (and a frame equal to REF), 1 if a file cannot be read or\n"
    "written, 2 for bad arguments or a model or REF that cannot be used, 3 when the frame differs\n"
    "from REF.\n";

struct Options {
    FrameSettings frame = {MODE_WIREFRAME, 1.0f, 3.5f, 960, 720};
    ModelView view;
    int filter = MODEL_FILTER_FILE;
    bool mode_given = false;
    bool clip_given = false;
    const char *model = nullptr;
    const char *root = nullptr;
    const char *out = nullptr;
    const char *raw = nullptr;
    const char *compare = nullptr;
    const char *diff = nullptr;
};

// One line on stderr, whatever the message quotes: control characters are shown as '?'.
int fail(int status, std::string message) {
    for (char &c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::fprintf(stderr, "orrelin-frame: %s\n", message.c_str());
    return status;
}

// Decimal digits only, at least one; false past limit.
bool parse_digits(const char *text, const char *end, int64_t limit, int64_t *value) {
    if (text == end) return false;
    int64_t v = 0;
    for (const char *p = text; p != end; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

bool parse_mode(const char *text, int *mode, std::string *error) {
    const int named = scene_mode_parse(text);
    if (named >= 0)
        *mode = named;
    else {
        int64_t v;
        if (!parse_digits(text, text + std::strlen(text), 7, &v)) {
            *error = std::string("bad --mode '") + text +
                     "': expected wireframe, texture, color or a number from 0 to 7";
            return false;
        }
        *mode = static_cast<int>(v);
    }
    return true;
}

// The whole text must be one float as strtof reads it, without leading blanks and in range.
bool parse_float(const char *name, const char *text, float *value, std::string *error) {
    const char *why = nullptr;
    if (*text == '\0')
        why = "empty";
    else if (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        why = "leading blank";
    if (!why) {
        char *end = nullptr;
        errno = 0;
        float v = std::strtof(text, &end);
        if (end == text)
            why = "not a number";
        else if (*end != '\0')
            why = "junk after the number";
        else if (errno == ERANGE)
            why = "out of the range of a float";
        else
            *value = v;
    }
    if (why) *error = std::string("bad ") + name + " '" + text + "': " + why;
    return why == nullptr;
}

bool parse_size(const char *text, int *width, int *height, std::string *error) {
    const char *x = text;
    while (*x && *x != 'x' && *x != 'X') x++;
    int64_t w = 0, h = 0;
    const char *end = text + std::strlen(text);
    if (*x == '\0' || !parse_digits(text, x, INT32_MAX, &w) ||
        !parse_digits(x + 1, end, INT32_MAX, &h)) {
        *error = std::string("bad --size '") + text + "': expected WxH with positive whole numbers";
        return false;
    }
    if (w == 0 || h == 0) {
        *error = std::string("bad --size '") + text + "': width and height must be at least 1";
        return false;
    }
    if (w * h > max_pixels) {
        *error = std::string("bad --size '") + text + "': too large, at most " +
                 std::to_string(max_pixels) + " pixels";
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool parse_zoom(const char *text, float *zoom, std::string *error) {
    float v = 0;
    if (!parse_float("--zoom", text, &v, error)) return false;
    if (!(v > 0.0f) || v - v != 0.0f) {
        *error = std::string("bad --zoom '") + text + "': expected a positive number";
        return false;
    }
    *zoom = v;
    return true;
}

bool parse_clip(const char *text, int *clipping, std::string *error) {
    if (std::strcmp(text, "reject") == 0)
        *clipping = CLIP_REJECT;
    else if (std::strcmp(text, "cut") == 0)
        *clipping = CLIP_CUT;
    else {
        *error = std::string("bad --clip '") + text + "': expected reject or cut";
        return false;
    }
    return true;
}

bool parse_filter(const char *text, int *filter, std::string *error) {
    if (std::strcmp(text, "nearest") == 0)
        *filter = MODEL_FILTER_NEAREST;
    else if (std::strcmp(text, "bilinear") == 0)
        *filter = MODEL_FILTER_BILINEAR;
    else if (std::strcmp(text, "trilinear") == 0)
        *filter = MODEL_FILTER_TRILINEAR;
    else {
        *error =
            std::string("bad --filter '") + text + "': expected nearest, bilinear or trilinear";
        return false;
    }
    return true;
}

bool parse_fill(const char *text, int *fill, std::string *error) {
    const int path = fill_path_parse(text);
    if (path < 0) {
        *error = std::string("bad --fill '") + text + "': expected reference, portable or avx2";
        return false;
    }
    if (!fill_path_available(path)) {
        *error = std::string("--fill ") + text + " is not available on this processor or build";
        return false;
    }
    *fill = path;
    return true;
}

bool parse_threads(const char *text, int *threads, std::string *error) {
    int64_t v;
    if (!parse_digits(text, text + std::strlen(text), DEVICE_MAX_THREADS, &v) || v < 1) {
        *error = std::string("bad --threads '") + text + "': expected a whole number from 1 to " +
                 std::to_string(DEVICE_MAX_THREADS);
        return false;
    }
    *threads = static_cast<int>(v);
    return true;
}

// One drawing thread per processor the system reports, at most DEVICE_MAX_THREADS.
int default_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : (n > DEVICE_MAX_THREADS ? DEVICE_MAX_THREADS : static_cast<int>(n));
}

// The file is written as PNG whatever it is called, so a name that promises another format is
// refused rather than filled with PNG bytes.
bool names_a_png(const char *path) {
    const size_t n = std::strlen(path);
    if (n < 4) return false;
    const char *suffix = path + n - 4;
    for (int k = 0; k < 4; k++) {
        char c = suffix[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ".png"[k]) return false;
    }
    return true;
}

bool named(const std::vector<std::string> &given, const char *option) {
    for (const std::string &seen : given)
        if (seen == option) return true;
    return false;
}

// What only makes sense together. Returns -1 when the options agree, otherwise the exit status.
int check_options(Options *options, const std::vector<std::string> &given) {
    if (!options->out && !options->compare)
        return fail(exit_usage, "--out FILE.png (or -) is required unless --compare is given "
                                "(try --help)");
    if (options->diff && !options->compare) return fail(exit_usage, "--diff needs --compare");
    const char *files[] = {options->out, options->raw, options->diff, options->compare};
    const char *names[] = {"--out", "--raw", "--diff", "--compare"};
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 4; j++)
            if (files[i] && files[j] && std::strcmp(files[i], files[j]) == 0)
                return fail(exit_usage,
                            std::string(names[i]) + " and " + names[j] + " name the same file");
    // The cube's checker takes the same filters as a model's parts under --filter.
    options->view.filter = options->filter;
    if (options->filter == MODEL_FILTER_BILINEAR) {
        options->frame.magnify = FILTER_BILINEAR;
        options->frame.minify = FILTER_BILINEAR;
    } else if (options->filter == MODEL_FILTER_TRILINEAR) {
        options->frame.magnify = FILTER_BILINEAR;
        options->frame.minify = FILTER_BILINEAR_MIPMAP_LINEAR;
    }
    FrameSettings *frame = &options->frame;
    const int64_t samples = int64_t{frame->antialias} * frame->antialias;
    if (int64_t{frame->width} * frame->height * samples > max_pixels)
        return fail(exit_usage, "--size " + std::to_string(frame->width) + "x" +
                                    std::to_string(frame->height) + " with --antialias " +
                                    std::to_string(frame->antialias) + " is too large: at most " +
                                    std::to_string(max_pixels) + " samples");
    options->view.background = frame->background;
    options->view.background_color = frame->background_color;
    if (options->model) {
        for (const char *cube_only : {"--angle", "--distance"})
            if (named(given, cube_only))
                return fail(exit_usage, std::string(cube_only) +
                                            " turns the cube; a model is turned by --yaw, --pitch "
                                            "and --zoom");
        if (!options->clip_given) options->frame.clipping = CLIP_CUT;
    } else {
        for (const char *model_only : {"--yaw", "--pitch", "--zoom", "--fov", "--root"})
            if (named(given, model_only))
                return fail(exit_usage, std::string(model_only) + " needs --model");
    }
    return -1;
}

// Returns -1 when the program should go on, otherwise the exit status.
int parse_options(int argc, char **argv, Options *options) {
    std::string error;
    std::vector<std::string> given; // the options seen so far, each allowed once
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : exit_io;
        }
        if (arg.rfind("--", 0) != 0)
            return fail(exit_usage, "unexpected argument '" + arg + "' (try --help)");

        std::string name = arg;
        const char *value = nullptr;
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = argv[i] + equals + 1;
        }
        if (name == "--help") return fail(exit_usage, "option --help takes no value");
        static const char *const known[] = {
            "--mode", "--angle", "--distance", "--size",  "--fill",       "--threads",  "--out",
            "--raw",  "--model", "--yaw",      "--pitch", "--zoom",       "--clip",     "--compare",
            "--diff", "--root",  "--filter",   "--fov",   "--background", "--antialias"};
        bool is_known = false;
        for (const char *option : known) is_known |= name == option;
        if (!is_known) return fail(exit_usage, "unknown option '" + name + "' (try --help)");
        for (const std::string &seen : given)
            if (seen == name) return fail(exit_usage, "option " + name + " is given twice");
        given.push_back(name);
        if (!value) {
            if (i + 1 == argc) return fail(exit_usage, "option " + name + " needs a value");
            value = argv[++i];
        }

        FrameSettings *frame = &options->frame;
        bool ok = true;
        if (name == "--mode") {
            ok = parse_mode(value, &frame->mode, &error);
            options->mode_given = true;
        } else if (name == "--yaw")
            ok = parse_float("--yaw", value, &options->view.yaw, &error);
        else if (name == "--pitch")
            ok = parse_float("--pitch", value, &options->view.pitch, &error);
        else if (name == "--zoom")
            ok = parse_zoom(value, &options->view.zoom, &error);
        else if (name == "--fov")
            ok = view_parse_fov(value, &options->view.fov, &error);
        else if (name == "--background")
            ok = view_parse_background(value, &frame->background, &frame->background_color, &error);
        else if (name == "--antialias")
            ok = view_parse_antialias(value, &frame->antialias, &error);
        else if (name == "--clip") {
            ok = parse_clip(value, &frame->clipping, &error);
            options->clip_given = true;
        } else if (name == "--filter")
            ok = parse_filter(value, &options->filter, &error);
        else if (name == "--angle")
            ok = parse_float("--angle", value, &frame->angle, &error);
        else if (name == "--distance")
            ok = parse_float("--distance", value, &frame->distance, &error);
        else if (name == "--size")
            ok = parse_size(value, &frame->width, &frame->height, &error);
        else if (name == "--fill")
            ok = parse_fill(value, &frame->fill, &error);
        else if (name == "--threads")
            ok = parse_threads(value, &frame->threads, &error);
        else if (*value == '\0')
            return fail(exit_usage, "option " + name + " needs a file name");
        else if (name == "--out") {
            if (std::strcmp(value, "-") != 0 && !names_a_png(value))
                return fail(exit_usage, std::string("--out '") + value +
                                            "' does not end in .png: the frame is written as PNG");
            options->out = value;
        } else if (name == "--diff") {
            if (!names_a_png(value))
                return fail(exit_usage,
                            std::string("--diff '") + value +
                                "' does not end in .png: the picture is written as PNG");
            options->diff = value;
        } else if (name == "--model")
            options->model = value;
        else if (name == "--root")
            options->root = value;
        else if (name == "--compare")
            options->compare = value;
        else
            options->raw = value;
        if (!ok) return fail(exit_usage, error);
    }
    return check_options(options, given);
}

// A failed allocation inside device_init ends the program; try the memory first so that a frame
// too large for this machine gets a plain message instead.
bool memory_available(const FrameSettings *frame) {
    const size_t n = static_cast<size_t>(frame->antialias);
    size_t pixels = static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height) * n * n;
    size_t rows = static_cast<size_t>(frame->height) * n;
    void *probe = std::malloc(8 * pixels + 16 * rows + 16384);
    if (!probe) return false;
    std::free(probe);
    return true;
}

int write_frame(const Device *device, const Options *options, std::vector<unsigned char> *rgb) {
    std::string error;
    std::vector<unsigned char> bytes;
    if (options->raw) {
        bytes.resize(frame_raw_size(device));
        frame_pack_raw(device, bytes.data());
        if (!file_write_whole(options->raw, bytes.data(), bytes.size(), &error))
            return fail(exit_io, error);
        std::vector<unsigned char>().swap(bytes);
    }
    rgb->resize(frame_rgb_size(device));
    frame_pack_rgb(device, rgb->data());
    if (!options->out) return 0;
    std::vector<unsigned char> png;
    bool encoded;
    if (options->frame.background == MODEL_BACKGROUND_NONE) {
        bytes.resize(frame_raw_size(device));
        frame_pack_rgba(device, bytes.data());
        encoded = png_encode_rgba(bytes.data(), device->width, device->height, &png);
        std::vector<unsigned char>().swap(bytes);
    } else {
        encoded = png_encode_rgb(rgb->data(), device->width, device->height, &png);
    }
    if (!encoded) return fail(exit_io, "cannot encode the PNG image (out of memory?)");
    const bool written = std::strcmp(options->out, "-") == 0
                             ? file_write_stdout(png.data(), png.size(), &error)
                             : file_write_whole(options->out, png.data(), png.size(), &error);
    return written ? 0 : fail(exit_io, error);
}

// Compares the frame's RGB bytes with the reference PNG; 0 when they agree.
int compare_frame(const Device *device, const std::vector<unsigned char> &rgb,
                  const Options *options) {
    std::vector<unsigned char> png, reference;
    std::string error;
    if (!png_read_bytes(options->compare, &png, &error)) return fail(exit_io, error);
    // The sizes are compared from the header, before the reference is decoded.
    int width = 0, height = 0;
    if (!png_size(png, &width, &height, &error))
        return fail(exit_usage, std::string(options->compare) + ": " + error);
    if (width != device->width || height != device->height)
        return fail(exit_differs, std::string(options->compare) + " is " + std::to_string(width) +
                                      "x" + std::to_string(height) + ", the frame " +
                                      std::to_string(device->width) + "x" +
                                      std::to_string(device->height));
    if (!png_decode_to_rgb(png, &reference, &width, &height, &error))
        return fail(exit_usage, std::string(options->compare) + ": " + error);
    std::vector<unsigned char> diff;
    const FrameDifference d = frame_compare_rgb(rgb.data(), reference.data(), width, height,
                                                options->diff ? &diff : nullptr);
    if (d.pixels == 0) return 0;
    if (options->diff) {
        std::vector<unsigned char> encoded;
        if (!png_encode_rgb(diff.data(), width, height, &encoded))
            return fail(exit_io, "cannot encode the PNG image (out of memory?)");
        if (!file_write_whole(options->diff, encoded.data(), encoded.size(), &error))
            return fail(exit_io, error);
    }
    return fail(exit_differs, std::to_string(d.pixels) +
                                  (d.pixels == 1 ? " pixel differs" : " pixels differ") + " from " +
                                  options->compare + ", within x " + std::to_string(d.left) + ".." +
                                  std::to_string(d.right) + ", y " + std::to_string(d.top) + ".." +
                                  std::to_string(d.bottom));
}

// A model, loaded; its warnings each on a line of their own.
int load_model(const Options *options, Model *model) {
    std::string error;
    if (!model_load(model, options->model, &error, options->root)) return fail(exit_usage, error);
    for (const std::string &warning : model->warnings) fail(0, "warning: " + warning);
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    options.frame.threads = default_threads();
    int status = parse_options(argc, argv, &options);
    if (status >= 0) return status;
    if (!memory_available(&options.frame))
        return fail(exit_io, "not enough memory for a " + std::to_string(options.frame.width) +
                                 "x" + std::to_string(options.frame.height) + " frame");

    Model model;
    if (options.model && (status = load_model(&options, &model)) >= 0) return status;

    Device device;
    ModelFrame model_frame;
    if (options.model) {
        const FrameSettings &f = options.frame;
        const ModelFrameSettings settings = {options.mode_given ? f.mode
                                                                : model_default_mode(&model),
                                             options.view,
                                             f.width,
                                             f.height,
                                             f.fill,
                                             f.threads,
                                             f.clipping,
                                             f.antialias};
        frame_render_model(&device, &model_frame, &model, &settings);
    } else {
        frame_render(&device, &options.frame);
    }
    // The frame is drawn: its threads' stacks go before the files are encoded and written.
    device_set_threads(&device, 1);
    try {
        std::vector<unsigned char> rgb;
        status = write_frame(&device, &options, &rgb);
        if (status == 0 && options.compare) status = compare_frame(&device, rgb, &options);
    } catch (const std::bad_alloc &) {
        status = fail(exit_io, "out of memory while writing the frame");
    }
    device_release(&device);
    return status;
}
