/*
 * Turns the words of one call into a FrameOptions, or into an exit status with a one-line message.
 * frame_options_parse walks the words, splits each option from its value and passes the value to a
 * small parser, which stores the result or explains in an error string why it will not. Rules that
 * involve several options wait for check_options, which runs after the last word, so the order of
 * the options does not matter to them. It also fills in what follows from the choices, such as the
 * clipping for a model and the filters for the cube.
 */
#include "tools/frame_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "model/view_options.h"
#include "raster/device.h"
#include "scene/scene_mode.h"

using namespace orrelin;

namespace {

// Gives callers the usage status to return along with the message. The value parsers return false
// with their own error text instead, and the main loop passes that text through here.
int refuse(std::string *message, std::string text) {
    *message = std::move(text);
    return FRAME_EXIT_USAGE;
}

// Decimal digits only, at least one; false past limit.
bool parse_digits(const char *text, const char *end, int64_t limit, int64_t *value) {
    // An empty range is refused here, which is how "x480" or "640x" fails as a size.
    if (text == end) return false;
    int64_t v = 0;
    for (const char *p = text; p != end; p++) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        // Checking after each digit keeps v at or below limit before the next multiplication, so a
        // long run of digits cannot overflow: with INT32_MAX as limit the largest value formed is
        // 21474836479. Leading zeros pass, "007" is 7, and a sign is refused. *value is set on
        // success alone.
        if (v > limit) return false;
    }
    *value = v;
    return true;
}

bool parse_mode(const char *text, int *mode, std::string *error) {
    // Names are tried first; a negative answer means the text is no name, and then it must be a
    // number.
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
    // strtof would skip leading blanks by itself, so they are caught beforehand; the range from
    // '\t' to '\r' takes in tab, newline, vertical tab, form feed and carriage return.
    if (*text == '\0')
        why = "empty";
    else if (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        why = "leading blank";
    if (!why) {
        char *end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old ERANGE
        // would otherwise be blamed on this number. "1e50" ends up there, "1.5m" at the junk test
        // before it.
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
    // Each side may be as large as INT32_MAX, so the product further down needs 64 bits: it stays
    // below 2^62. The split is at the first x, so in "640x480x2" the height is "480x2" and is
    // refused.
    int64_t w = 0, h = 0;
    const char *end = text + std::strlen(text);
    if (*x == '\0' || !parse_digits(text, x, INT32_MAX, &w) ||
        !parse_digits(x + 1, end, INT32_MAX, &h)) {
        *error = std::string("bad --size '") + text + "': expected WxH with positive whole numbers";
        return false;
    }
    // Zero passes the digit test and gets a message of its own; "0x480" ends here.
    if (w == 0 || h == 0) {
        *error = std::string("bad --size '") + text + "': width and height must be at least 1";
        return false;
    }
    // This limit is for pixels without antialiasing; check_options applies it again to the
    // samples, once --antialias is known.
    if (w * h > FRAME_MAX_PIXELS) {
        *error = std::string("bad --size '") + text + "': too large, at most " +
                 std::to_string(FRAME_MAX_PIXELS) + " pixels";
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool parse_zoom(const char *text, float *zoom, std::string *error) {
    float v = 0;
    if (!parse_float("--zoom", text, &v, error)) return false;
    // Written as a negation so that NaN fails too, since it compares false with everything. The
    // second test catches infinity: inf - inf is NaN, which is not equal to 0, while a finite v
    // gives exactly 0.
    if (!(v > 0.0f) || v - v != 0.0f) {
        *error = std::string("bad --zoom '") + text + "': expected a positive number";
        return false;
    }
    *zoom = v;
    return true;
}

bool parse_clip(const char *text, int *clipping, std::string *error) {
    // The match is exact, so "Cut" is refused.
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

// Stores the model's filter constant; check_options later derives the cube's magnify and minify
// filters from it.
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
    // A known path that cannot run here gets a different message from a misspelt one.
    if (!fill_path_available(path)) {
        *error = std::string("--fill ") + text + " is not available on this processor or build";
        return false;
    }
    *fill = path;
    return true;
}

bool parse_threads(const char *text, int *threads, std::string *error) {
    int64_t v;
    // parse_digits has just an upper limit, so 0 is ruled out here. If it fails, v is not set, and
    // the || keeps it from being read.
    if (!parse_digits(text, text + std::strlen(text), DEVICE_MAX_THREADS, &v) || v < 1) {
        *error = std::string("bad --threads '") + text + "': expected a whole number from 1 to " +
                 std::to_string(DEVICE_MAX_THREADS);
        return false;
    }
    *threads = static_cast<int>(v);
    return true;
}

} // namespace

int frame_default_threads() {
    // hardware_concurrency may return 0 when the number is not known; that becomes 1, and large
    // machines are held to DEVICE_MAX_THREADS, the same bound as --threads.
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : (n > DEVICE_MAX_THREADS ? DEVICE_MAX_THREADS : static_cast<int>(n));
}

// The file is written as PNG whatever it is called, so a name that promises another format is
// refused rather than filled with PNG bytes.
namespace {

bool names_a_png(const char *path) {
    // Looks at the last four characters in either case: "A.PNG" passes, "a.png.bak" and "png" do
    // not.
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

// Tells an option that was given from one left at its default, which the values alone cannot show.
// The list holds bare names, without "=value".
bool named(const std::vector<std::string> &given, const char *option) {
    for (const std::string &seen : given)
        if (seen == option) return true;
    return false;
}

// What only makes sense together. Returns -1 when the options agree, otherwise the exit status.
int check_options(FrameOptions *options, const std::vector<std::string> &given,
                  std::string *message) {
    if (options->out.empty() && options->compare.empty())
        return refuse(message, "--out FILE.png (or -) is required unless --compare is given "
                               "(try --help)");
    if (!options->diff.empty() && options->compare.empty())
        return refuse(message, "--diff needs --compare");
    if (options->update && options->compare.empty())
        return refuse(message, "--update needs --compare: the golden it records");
    // The names are compared as written, each of the four with those after it, and empty ones are
    // skipped because two absent options would match. Were --out and --compare the same file, the
    // frame would be written over the golden before the comparison read it.
    const std::string *files[] = {&options->out, &options->raw, &options->diff, &options->compare};
    const char *names[] = {"--out", "--raw", "--diff", "--compare"};
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 4; j++)
            if (!files[i]->empty() && *files[i] == *files[j])
                return refuse(message,
                              std::string(names[i]) + " and " + names[j] + " name the same file");
    // The cube's checker takes the same filters as a model's parts under --filter.
    options->view.filter = options->filter;
    // Nearest needs no branch: the frame's filters then keep their defaults.
    if (options->filter == MODEL_FILTER_BILINEAR) {
        options->frame.magnify = FILTER_BILINEAR;
        options->frame.minify = FILTER_BILINEAR;
    } else if (options->filter == MODEL_FILTER_TRILINEAR) {
        options->frame.magnify = FILTER_BILINEAR;
        options->frame.minify = FILTER_BILINEAR_MIPMAP_LINEAR;
    }
    FrameSettings *frame = &options->frame;
    // Antialiasing counts in both directions: 1000x1000 with --antialias 4 is 16000000 samples.
    // The first factor is widened so that the products are formed in 64 bits.
    const int64_t samples = int64_t{frame->antialias} * frame->antialias;
    if (int64_t{frame->width} * frame->height * samples > FRAME_MAX_PIXELS)
        return refuse(message, "--size " + std::to_string(frame->width) + "x" +
                                   std::to_string(frame->height) + " with --antialias " +
                                   std::to_string(frame->antialias) + " is too large: at most " +
                                   std::to_string(FRAME_MAX_PIXELS) + " samples");
    // A model is drawn from the view settings, so the background parsed into the frame has to be
    // copied over for it.
    options->view.background = frame->background;
    options->view.background_color = frame->background_color;
    if (!options->model.empty()) {
        for (const char *cube_only : {"--angle", "--distance"})
            if (named(given, cube_only))
                return refuse(message, std::string(cube_only) +
                                           " turns the cube; a model is turned by --yaw, --pitch "
                                           "and --zoom");
        // The default clipping depends on --model, which may come after other options, so it is
        // settled here; an explicit --clip is kept.
        if (!options->clip_given) options->frame.clipping = CLIP_CUT;
        options->camera_given = named(given, "--camera");
        // A camera sets the whole view, so options that frame the model are refused and not
        // silently ignored.
        if (options->camera_given)
            for (const char *framing : {"--yaw", "--pitch", "--zoom", "--fov"})
                if (named(given, framing))
                    return refuse(message, std::string("--camera fixes the view; ") + framing +
                                               " belongs to the framing view");
    } else {
        // Without a model these would have no effect, so they are refused by name, even when the
        // value given equals the default.
        for (const char *model_only : {"--yaw", "--pitch", "--zoom", "--fov", "--root", "--camera"})
            if (named(given, model_only))
                return refuse(message, std::string(model_only) + " needs --model");
    }
    return -1;
}

} // namespace

// Returns -1 to go on, otherwise the exit status with *message set. *options may be partly filled
// after a refusal.
int frame_options_parse(const std::vector<std::string> &args, FrameOptions *options,
                        std::string *message) {
    std::string error;
    std::vector<std::string> given; // the options seen so far, each allowed once
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &arg = args[i];
        // Help ends the parsing at once: later words are not looked at and check_options is
        // skipped, so "--help" alone is accepted without --out. A mistake in an earlier word is
        // still reported first.
        if (arg == "--help" || arg == "-h") {
            options->help = true;
            return -1;
        }
        if (arg.rfind("--", 0) != 0)
            return refuse(message, "unexpected argument '" + arg + "' (try --help)");

        std::string name = arg;
        const char *value = nullptr;
        // The first equals sign splits, so "--root=a=b" has the value "a=b". The value points into
        // args, which does not change during the loop.
        size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.c_str() + equals + 1;
        }
        if (name == "--help") return refuse(message, "option --help takes no value");
        // A new option needs its name here and a branch of its own below: the last else takes
        // whatever remains as the file for --raw.
        static const char *const known[] = {
            "--mode",       "--angle",     "--distance", "--size",   "--fill",     "--threads",
            "--out",        "--raw",       "--model",    "--yaw",    "--pitch",    "--zoom",
            "--clip",       "--compare",   "--diff",     "--root",   "--filter",   "--fov",
            "--background", "--antialias", "--update",   "--camera", "--tolerance"};
        bool is_known = false;
        for (const char *option : known) is_known |= name == option;
        if (!is_known) return refuse(message, "unknown option '" + name + "' (try --help)");
        // The bare name is compared, so "--size=8x8 --size 9x9" counts as twice.
        for (const std::string &seen : given)
            if (seen == name) return refuse(message, "option " + name + " is given twice");
        given.push_back(name);
        if (name == "--update") {
            if (value) return refuse(message, "option --update takes no value");
            options->update = true;
            continue;
        }
        if (!value) {
            if (i + 1 == args.size()) return refuse(message, "option " + name + " needs a value");
            // The next word is taken as the value whatever it looks like, which lets "--angle -30"
            // work. Advancing i keeps it from being read as an option in the next round.
            value = args[++i].c_str();
        }

        FrameSettings *frame = &options->frame;
        bool ok = true;
        if (name == "--mode") {
            ok = parse_mode(value, &frame->mode, &error);
            // Remembered because a model brings a default mode of its own, which is to give way
            // just when --mode was given.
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
        else if (name == "--camera")
            ok = view_parse_camera(value, &options->camera, &error);
        else if (name == "--tolerance") {
            ok = frame_parse_tolerance(value, &options->tolerance, &error);
            options->tolerance_given = true;
        } else if (name == "--antialias")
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
        else if (name == "--threads") {
            ok = parse_threads(value, &frame->threads, &error);
            options->threads_given = true;
        } else if (*value == '\0')
            return refuse(message, "option " + name + " needs a file name");
        else if (name == "--out") {
            // "-" stands for standard output and has no suffix to check. --diff has no such
            // exception, so "-" is refused there.
            if (std::strcmp(value, "-") != 0 && !names_a_png(value))
                return refuse(message, std::string("--out '") + value +
                                           "' does not end in .png: the frame is written as PNG");
            options->out = value;
        } else if (name == "--diff") {
            if (!names_a_png(value))
                return refuse(message, std::string("--diff '") + value +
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
        // The value parsers all report through ok and error and meet here; the file name branches
        // refuse directly.
        if (!ok) return refuse(message, error);
    }
    return check_options(options, given, message);
}

bool frame_parse_tolerance(const char *text, FrameTolerance *tolerance, std::string *error) {
    const char *comma = std::strchr(text, ',');
    const char *end = text + std::strlen(text);
    int64_t levels = 0, pixels = 0;
    // "2,10" allows 10 pixels and "2" allows 0. "2," and ",10" are both refused, since an empty
    // part has no digits.
    if (!parse_digits(text, comma ? comma : end, 255, &levels) ||
        (comma && !parse_digits(comma + 1, end, FRAME_MAX_PIXELS, &pixels))) {
        *error = std::string("bad --tolerance '") + text +
                 "': expected LEVELS[,PIXELS], LEVELS from 0 to 255, PIXELS from 0 to " +
                 std::to_string(FRAME_MAX_PIXELS);
        return false;
    }
    // Stored after both parts have passed, so a refused text leaves *tolerance as it was.
    tolerance->levels = static_cast<int>(levels);
    tolerance->pixels = static_cast<size_t>(pixels);
    return true;
}
