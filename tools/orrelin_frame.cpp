// orrelin-frame: renders one frame of the demo's cube headless and writes it as PNG, and
// optionally as raw packed pixels.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "raster/device.h"
#include "scene/scene_mode.h"
#include "tools/file_output.h"
#include "tools/frame.h"
#include "tools/png_write.h"

using namespace orrelin;

namespace {

// Also the status when memory runs out or the PNG cannot be encoded.
constexpr int exit_io = 1;
constexpr int exit_usage = 2;

// Largest frame accepted: 64 Mi pixels (8192 x 8192), about 1.2 GB for the device, the packed
// copies and the encoder together.
constexpr int64_t max_pixels = int64_t{1} << 26;

// Defaults and limits are spelled out by hand here, so a change to Options or to max_pixels (1 <<
// 26 = 67108864) has to be repeated in this text.
const char usage[] =
    "Usage: orrelin-frame [--mode wireframe|texture|color|N] [--angle A] [--distance D]\n"
    "                     [--size WxH] [--fill reference|portable|avx2] [--threads N]\n"
    "                     --out FILE.png [--raw FILE]\n"
    "\n"
    "Renders one frame of the demo's cube without a window and writes it as an 8-bit RGB PNG.\n"
    "\n"
    "  --mode M      wireframe (default), texture, color, or a raw mode value N from 0 to 7:\n"
    "                the sum of 1 (edges as lines), 2 (checker texture) and 4 (vertex colour);\n"
    "                texture wins over colour, lines lie on top, and 0 leaves just the grey ramp\n"
    "  --angle A     the cube's rotation in radians (default 1.0)\n"
    "  --distance D  the camera's position on the x axis (default 3.5)\n"
    "  --size WxH    frame size in pixels (default 960x720; at most 67108864 pixels)\n"
    "  --fill F      how trapezoids are filled: reference (the plain row walk), portable or\n"
    "                avx2; every path draws the same bits (default: ORRELIN_FILL, else the\n"
    "                fastest this processor runs)\n"
    "  --threads N   threads that draw, from 1 to 64; every count draws the same bits\n"
    "                (default: one per processor, as a single frame has nothing else to do)\n"
    "  --out FILE    the PNG file to write (required); its name ends in .png, in any case\n"
    "  --raw FILE    also write the frame as packed 32-bit words 0x00RRGGBB, little-endian,\n"
    "                row 0 (the top) first, 4 * W * H bytes\n"
    "  -h, --help    show this text and exit\n"
    "\n"
    "A and D are single-precision floats as strtof reads them (\"nan\" and \"inf\" included);\n"
    "the whole argument must be a number. Options may also be written --name=value, and each\n"
    "may be given once.\n"
    "Each file is written to a temporary beside it and renamed, so it is complete or absent.\n"
    "Exit status: 0 on success, 1 if a file cannot be written, 2 for bad arguments.\n";

// out and raw point into argv instead of owning copies. The thread count in frame is 1 until main
// puts default_threads() there.
struct Options {
    FrameSettings frame = {MODE_WIREFRAME, 1.0f, 3.5f, 960, 720};
    const char *out = nullptr;
    const char *raw = nullptr;
};

// One line on stderr, whatever the message quotes: control characters are shown as '?'.
int fail(int status, std::string message) {
    // Messages quote arguments as given, and a newline in one would split the line. Bytes from
    // 0x80 up pass, which keeps UTF-8 names readable.
    for (char &c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::fprintf(stderr, "orrelin-frame: %s\n", message.c_str());
    return status;
}

// Decimal digits only, at least one; false past limit.
bool parse_digits(const char *text, const char *end, int64_t limit, int64_t *value) {
    // An empty range is no number; this is what refuses a size such as "x720".
    if (text == end) return false;
    int64_t v = 0;
    for (const char *p = text; p != end; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        // Tested after each digit, so v stays within 10 * limit + 9 and cannot overflow for the
        // limits used here. With limit 7, "12" gives 1, then 12, and fails; "007" is accepted as
        // 7.
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

bool parse_mode(const char *text, int *mode, std::string *error) {
    // Names are tried before numbers, and both end as the same kind of value: "3" is 1 + 2, lines
    // over texture.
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
    // Stays null while the text is acceptable; it decides both the message and the result, and
    // *value is set only when no test has objected.
    const char *why = nullptr;
    if (*text == '\0')
        why = "empty";
    else if (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        why = "leading blank";
    if (!why) {
        char *end = nullptr;
        // strtof never clears errno, so an old ERANGE would condemn a good number. "1e50" sets it
        // and is refused, while "inf" is read without a range error.
        errno = 0;
        float v = std::strtof(text, &end);
        // end marks where reading stopped: at the start for "abc", at the 'x' for "3.5x".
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
    // Splits at the first x or X. A second one falls into the height and fails there: "960x720x2"
    // leaves "720x2", which is not all digits.
    const char *x = text;
    while (*x && *x != 'x' && *x != 'X') x++;
    int64_t w = 0, h = 0;
    const char *end = text + std::strlen(text);
    if (*x == '\0' || !parse_digits(text, x, INT32_MAX, &w) ||
        !parse_digits(x + 1, end, INT32_MAX, &h)) {
        *error = std::string("bad --size '") + text + "': expected WxH with positive whole numbers";
        return false;
    }
    // parse_digits accepts "0", so an empty frame has to be refused separately.
    if (w == 0 || h == 0) {
        *error = std::string("bad --size '") + text + "': width and height must be at least 1";
        return false;
    }
    // Both factors are at most INT32_MAX, so the product stays below 2^62 and fits int64_t. Only
    // the area is limited: 67108864x1 passes, while 8193x8192 = 67117056 does not.
    if (w * h > max_pixels) {
        *error = std::string("bad --size '") + text + "': too large, at most " +
                 std::to_string(max_pixels) + " pixels";
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool parse_fill(const char *text, int *fill, std::string *error) {
    const int path = fill_path_parse(text);
    if (path < 0) {
        *error = std::string("bad --fill '") + text + "': expected reference, portable or avx2";
        return false;
    }
    // A known name is not enough, as the processor or build may lack that path. *fill is set only
    // past both tests, and otherwise keeps its -1.
    if (!fill_path_available(path)) {
        *error = std::string("--fill ") + text + " is not available on this processor or build";
        return false;
    }
    *fill = path;
    return true;
}

bool parse_threads(const char *text, int *threads, std::string *error) {
    int64_t v;
    // v is read only after parse_digits has succeeded and set it; 0 gets through there, so the
    // lower bound is tested here.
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
    // The standard allows 0 here when the count is unknown; that becomes one thread.
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : (n > DEVICE_MAX_THREADS ? DEVICE_MAX_THREADS : static_cast<int>(n));
}

// The file is written as PNG whatever it is called, so a name that promises another format is
// refused rather than filled with PNG bytes.
bool names_a_png(const char *path) {
    const size_t n = std::strlen(path);
    // Keeps suffix from pointing before the start of a short name. A bare ".png" is long enough
    // and passes.
    if (n < 4) return false;
    const char *suffix = path + n - 4;
    for (int k = 0; k < 4; k++) {
        char c = suffix[k];
        // Folds ASCII letters by hand, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ".png"[k]) return false;
    }
    return true;
}

// Returns -1 when the program should go on, otherwise the exit status.
int parse_options(int argc, char **argv, Options *options) {
    // Arguments are taken from left to right and the first problem ends the parse. options may
    // then be partly filled, which does no harm because main returns without using it.
    std::string error;
    std::vector<std::string> given; // the options seen so far, each allowed once
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Acted on when reached, so an error further left is reported instead. As the separate
        // value of another option, as in "--raw --help", it is taken as that value.
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : exit_io;
        }
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (arg.rfind("--", 0) != 0)
            return fail(exit_usage, "unexpected argument '" + arg + "' (try --help)");

        std::string name = arg;
        const char *value = nullptr;
        // Only the first '=' splits: "--out=a=b.png" gives the value "a=b.png". The value points
        // into argv, not into arg, because options keeps the pointer after arg is gone.
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = argv[i] + equals + 1;
        }
        // Plain --help has returned above, so only the form with '=' gets here.
        if (name == "--help") return fail(exit_usage, "option --help takes no value");
        // Checked before a value is looked for, so a misspelt last option is called unknown rather
        // than short of a value. The final else below relies on this list: what is left there can
        // only be --raw.
        if (name != "--mode" && name != "--angle" && name != "--distance" && name != "--size" &&
            name != "--fill" && name != "--threads" && name != "--out" && name != "--raw")
            return fail(exit_usage, "unknown option '" + name + "' (try --help)");
        for (const std::string &seen : given)
            if (seen == name) return fail(exit_usage, "option " + name + " is given twice");
        given.push_back(name);
        // Null means there was no '='; "--angle=" gives an empty string instead, which parse_float
        // refuses. The next argument is taken whatever it looks like, so "--angle -1.5" works, and
        // ++i keeps it from being read as an option.
        if (!value) {
            if (i + 1 == argc) return fail(exit_usage, "option " + name + " needs a value");
            value = argv[++i];
        }

        FrameSettings *frame = &options->frame;
        // The parsers report through ok and error, while the file name branches return directly.
        // The empty test comes after all the parsers and so applies to --out and --raw alone.
        bool ok = true;
        if (name == "--mode")
            ok = parse_mode(value, &frame->mode, &error);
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
            if (!names_a_png(value))
                return fail(exit_usage, std::string("--out '") + value +
                                            "' does not end in .png: the frame is written as PNG");
            options->out = value;
        } else
            options->raw = value;
        if (!ok) return fail(exit_usage, error);
    }
    // Only known once every argument has been read, as options come in any order.
    if (!options->out) return fail(exit_usage, "--out FILE.png is required (try --help)");
    // write_frame writes the raw file first, so the PNG would replace it under a shared name.
    if (options->raw && std::strcmp(options->raw, options->out) == 0)
        return fail(exit_usage, "--out and --raw name the same file");
    return -1;
}

// A failed allocation inside device_init ends the program; try the memory first so that a frame
// too large for this machine gets a plain message instead.
bool memory_available(const FrameSettings *frame) {
    size_t pixels = static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height);
    size_t rows = static_cast<size_t>(frame->height);
    // For the default 960x720 this asks for 5529600 + 11520 + 16384 = 5557504 bytes. The block is
    // freed at once, before device_init needs the room.
    void *probe = std::malloc(8 * pixels + 16 * rows + 16384);
    if (!probe) return false;
    std::free(probe);
    return true;
}

int write_frame(const Device *device, const Options *options) {
    std::string error;
    std::vector<unsigned char> bytes;
    // The raw file goes first: if it fails, no PNG is written, but if the PNG fails later, the raw
    // file stays. The vectors can throw std::bad_alloc, which main catches.
    if (options->raw) {
        bytes.resize(frame_raw_size(device));
        frame_pack_raw(device, bytes.data());
        if (!file_write_whole(options->raw, bytes.data(), bytes.size(), &error))
            return fail(exit_io, error);
    }
    // After a raw file this shrinks the buffer from 4 to 3 bytes a pixel, so it needs no new
    // allocation.
    bytes.resize(frame_rgb_size(device));
    frame_pack_rgb(device, bytes.data());
    std::vector<unsigned char> png;
    bool encoded = png_encode_rgb(bytes.data(), device->width, device->height, &png);
    // Swapping with an empty vector gives the memory back now; clear() would keep the capacity
    // while the PNG is written.
    std::vector<unsigned char>().swap(bytes);
    if (!encoded) return fail(exit_io, "cannot encode the PNG image (out of memory?)");
    if (!file_write_whole(options->out, png.data(), png.size(), &error))
        return fail(exit_io, error);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    // Set before parsing, so that --threads replaces it.
    options.frame.threads = default_threads();
    int status = parse_options(argc, argv, &options);
    // 0 stops here too: the help text was printed and there is nothing to draw.
    if (status >= 0) return status;
    if (!memory_available(&options.frame))
        return fail(exit_io, "not enough memory for a " + std::to_string(options.frame.width) +
                                 "x" + std::to_string(options.frame.height) + " frame");

    Device device;
    frame_render(&device, &options.frame);
    // Caught here so that device_release below still runs and the user gets a message and a
    // status.
    try {
        status = write_frame(&device, &options);
    } catch (const std::bad_alloc &) {
        status = fail(exit_io, "out of memory while writing the frame");
    }
    device_release(&device);
    return status;
}
