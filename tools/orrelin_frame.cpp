// orrelin-frame: renders one frame of the demo's cube or of a model file headless, writes it as
// PNG (to a file or standard output) and optionally as raw packed pixels, and compares it with a
// reference PNG.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/frame_batch.h"
#include "tools/frame_job.h"
#include "tools/frame_options.h"
#include "tools/frame_report.h"

namespace {

// The numbers here are typed by hand and nothing ties them to the code: the default size, angle
// and distance repeat those in FrameOptions, 67108864 is FRAME_MAX_PIXELS (1 << 26), and the exit
// statuses 1, 2 and 3 are the FRAME_EXIT constants. Change them together.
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
    "                     [--camera EYE:TARGET:UP[:FOV]] [--update] [--tolerance L[,P]]\n"
    "       orrelin-frame --batch LIST [--jobs N] [--update] [--tolerance L[,P]]\n"
    "                     [--report FILE.html] [--shard K/N]\n"
    "       orrelin-frame --merge-reports OUT.html REPORT.html...\n"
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
    "                one line (how many pixels differ and their bounding box) when they differ;\n"
    "                alpha too where the frame is transparent or REF has alpha\n"
    "  --diff FILE   with --compare, where they differ, write a PNG three frames wide: the\n"
    "                reference, the frame, and black where they agree, grey where they differ\n"
    "                within --tolerance, white where beyond; removed when they agree\n"
    "  --update      with --compare, write the frame to REF when REF is missing, not a PNG, or\n"
    "                differs, say so on one line and exit 0\n"
    "  --tolerance L[,P]  a channel that differs by at most L (0 to 255) counts as equal, and\n"
    "                at most P pixels (default 0) may differ beyond that (default: exact)\n"
    "  --camera EYE:TARGET:UP[:FOV]  with --model, a camera in the file's coordinates in place\n"
    "                of --yaw, --pitch, --zoom and --fov: each point x,y,z, FOV in degrees\n"
    "                (default 40); near plane 1, far plane 500\n"
    "  --batch LIST  run every line of LIST, each one call's options (docs/golden-runs.md),\n"
    "                --jobs N frames at a time (default one per processor), a line on standard\n"
    "                output for each and a summary; --update and --tolerance apply to every\n"
    "                line, --report writes an HTML page, --shard K/N runs the K-th of N shares\n"
    "  --merge-reports OUT  merge the --report pages of a list's shares into one page\n"
    "  -h, --help    show this text and exit\n"
    "\n"
    "A, D, Y, P, Z and F are single-precision floats as strtof reads them (\"nan\" and \"inf\"\n"
    "included for A, D, Y and P); the whole argument must be a number. Options may also be\n"
    "written --name=value, and each may be given once.\n"
    "Each file is written to a temporary beside it and renamed, so it is complete or absent.\n"
    "Exit status: 0 on success (and a frame equal to REF), 1 if a file cannot be read or\n"
    "written, 2 for bad arguments or a model or REF that cannot be used, 3 when the frame differs\n"
    "from REF. With --batch: 2 if a line is bad, else 1 if a file failed, else 3 if a frame\n"
    "differs, else 0.\n";

// One line on stderr, whatever the message quotes: control characters are shown as '?'.
int fail(int status, std::string message) {
    // Works on its own copy of the message, so the caller's text is unchanged. A file name holding
    // a newline, such as "a", newline, "b", is shown as "a?b" and cannot fake a second line. Bytes
    // from 0x80 up stay, so UTF-8 names remain readable; the cast is what keeps them from looking
    // like negative values below 0x20.
    for (char &c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    // The message is an argument and not the format, so a percent sign in a file name is printed
    // as it is. Using stderr keeps these lines out of the PNG that --out - sends to standard
    // output.
    std::fprintf(stderr, "orrelin-frame: %s\n", message.c_str());
    // Handing the status back lets a caller report and return in one statement; where the line is
    // just a notice, main passes 0 and ignores the result.
    return status;
}

// Help that was asked for goes to standard output, unlike the messages of fail, so it can be piped
// or redirected.
int print_usage() {
    std::fputs(usage, stdout);
    // The text may still sit in the stream's buffer after fputs, so a full disk or a similar error
    // may show up only at the flush. Checking it here turns such a failure into exit status 1
    // instead of a false success.
    return std::fflush(stdout) == 0 ? 0 : FRAME_EXIT_IO;
}

// Expects the option itself in args[0], the output page in args[1] and the input pages from
// args[2] on, so fewer than three words means that the output or the inputs are absent. With
// "--merge-reports all.html a.html b.html" there are four words and two inputs.
int merge_reports(const std::vector<std::string> &args) {
    if (args.size() < 3)
        return fail(FRAME_EXIT_USAGE, "--merge-reports needs OUT.html and at least one page");
    std::string error;
    const std::vector<std::string> inputs(args.begin() + 2, args.end());
    // Every failure of the merge ends with status 1, including an input that was read but is not a
    // report page; status 2 is kept for too few words.
    if (!report_merge(args[1].c_str(), inputs, &error)) return fail(FRAME_EXIT_IO, error);
    return 0;
}

// Takes all the words of the call, --batch among them, since that option need not come first.
int run_batch(const std::vector<std::string> &args) {
    BatchOptions options;
    std::string message;
    const int status = batch_options_parse(args, &options, &message);
    // Zero or more is an exit status to leave with, and a negative value means go on, the same
    // convention as frame_options_parse. Testing for nonzero instead would turn a good parse into
    // a failure.
    if (status >= 0) return fail(status, message);
    // The batch's own result becomes the exit status of the process.
    return batch_run(&options);
}

} // namespace

// Chooses between three kinds of call before parsing any options in full: merging pages, running a
// list, or drawing one frame. Each path reports its own errors through fail and returns the exit
// status.
int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised as the first word only, and not in the --name=value form, because what follows is
    // a plain list of files and not options.
    if (!args.empty() && args[0] == "--merge-reports") return merge_reports(args);
    // Whichever comes first decides: "--help --batch LIST" leaves the loop and goes on to the
    // single-frame parser, while "--batch LIST --help" is handed to run_batch with the --help
    // still in it.
    for (const std::string &arg : args) {
        if (arg == "--help" || arg == "-h") break;
        // The prefix test includes the equals sign, so a longer word that merely starts with
        // --batch is not taken for it and is left to the single-frame parser.
        if (arg == "--batch" || arg.rfind("--batch=", 0) == 0) return run_batch(args);
    }
    FrameOptions options;
    // Set before the parse, which takes *options as holding the defaults, so that a --threads on
    // the command line can replace it.
    options.frame.threads = frame_default_threads();
    std::string message;
    const int status = frame_options_parse(args, &options, &message);
    // For bad words the message is one line and the status goes straight out as the exit status,
    // before anything is drawn.
    if (status >= 0) return fail(status, message);
    // The parser returns -1 for --help as well as for a frame, so this test has to come before the
    // job runs; otherwise asking for help would go on to draw.
    if (options.help) return print_usage();
    FrameJobResult result;
    frame_job_run(&options, false, &result);
    // Warnings do not affect the exit status: the value fail returns is dropped, and each warning
    // takes one line ahead of the result's own.
    for (const std::string &warning : result.warnings) fail(0, warning);
    // An empty line means there is nothing to tell. The 0 is not the outcome: a frame that differs
    // from its reference still exits with the status held in the result.
    if (!result.line.empty()) fail(0, result.line);
    return result.status;
}
