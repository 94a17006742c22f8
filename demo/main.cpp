#include <cstdio>
#include <cstring>
#include <string>

#include "demo/demo.h"
#include "model/view_options.h"

namespace {

// The value a command line gives an option as "--name VALUE" or "--name=VALUE", or null; other
// arguments are ignored. *status gets 2 when the option has no value.
const char *option_value(int argc, char **argv, const char *name, int *status) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], name) == 0) {
            if (i + 1 < argc && argv[i + 1][0] != '\0') return argv[i + 1];
            *status = 2;
            return nullptr;
        }
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            if (argv[i][length + 1] != '\0') return argv[i] + length + 1;
            *status = 2;
            return nullptr;
        }
    }
    return nullptr;
}

const char usage[] =
    "Usage: orrelin [--model FILE [--root DIR] [--fov DEGREES] [--background RRGGBB|ramp|none]\n"
    "               [--antialias N]]\n"
    "\n"
    "Opens a 960 x 720 window and draws the demo's cube, or with --model the model in\n"
    "FILE (an OBJ, glTF or GLB file; with --root, reading nothing outside DIR), seen through\n"
    "--fov, over --background, antialiased by --antialias, as orrelin-frame takes them.\n"
    "\n"
    "Keys: Left and Right turn, Up and Down move the camera, Space steps through the draw modes,\n"
    "Escape or the close box ends. With --model the window may be resized, the keys act per\n"
    "second, a drag with the left button turns the model and the wheel zooms.\n"
    "\n"
    "Environment:\n"
    "  ORRELIN_SCREEN=x11|wayland|headless  the window system on Linux; unset, Wayland\n"
    "                                       when WAYLAND_DISPLAY names a compositor that\n"
    "                                       answers, else X11\n"
    "  ORRELIN_VERBOSE=1                    one line on stderr naming the window system\n"
    "                                       chosen\n"
    "  ORRELIN_THREADS=N                    drawing threads (1 when unset)\n";

// The model view's options, each "--name VALUE" or "--name=VALUE", read as orrelin-frame reads
// them. Returns 0, or 2 after one line on stderr.
int view_options(int argc, char **argv, bool model, DemoModelOptions *options) {
    static const char *const names[] = {"--fov", "--background", "--antialias"};
    for (const char *name : names) {
        int status = 0;
        const char *value = option_value(argc, argv, name, &status);
        std::string error;
        if (status != 0)
            error = std::string(name) + " needs a value";
        else if (value && !model)
            error = std::string(name) + " needs --model";
        else if (!value)
            continue;
        else if (name == names[0])
            orrelin::view_parse_fov(value, &options->view.fov, &error);
        else if (name == names[1])
            orrelin::view_parse_background(value, &options->view.background,
                                           &options->view.background_color, &error);
        else
            orrelin::view_parse_antialias(value, &options->antialias, &error);
        if (!error.empty()) {
            for (char &c : error)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
            std::fprintf(stderr, "orrelin: %s\n", error.c_str());
            return 2;
        }
    }
    return 0;
}

} // namespace

// The entry point on every platform. The Windows build is a GUI program with this same main
// (demo/CMakeLists.txt), so it starts without a console. --help prints the usage and opens
// nothing. With --model FILE it shows that model
// (with --root DIR, reading nothing outside DIR), from the default view through --fov, over
// --background, antialiased by --antialias (demo/demo.h says what each does in a window); a file
// that cannot be loaded, or a bad option, is reported by one line on stderr and exit status 2,
// before any window opens.
int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    int status = 0;
    const char *path = option_value(argc, argv, "--model", &status);
    if (status != 0) {
        std::fputs("orrelin: --model needs a file name\n", stderr);
        return status;
    }
    const char *root = option_value(argc, argv, "--root", &status);
    if (status != 0 || (root && !path)) {
        std::fputs(root ? "orrelin: --root needs --model\n" : "orrelin: --root needs a folder\n",
                   stderr);
        return 2;
    }
    DemoModelOptions options;
    if (view_options(argc, argv, path != nullptr, &options) != 0) return 2;
    if (!path) return demo_run();
    orrelin::Model model;
    std::string error;
    if (!orrelin::model_load(&model, path, &error, root)) {
        for (char &c : error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        std::fprintf(stderr, "orrelin: %s\n", error.c_str());
        return 2;
    }
    for (std::string &warning : model.warnings) {
        for (char &c : warning)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        std::fprintf(stderr, "orrelin: warning: %s\n", warning.c_str());
    }
    return demo_run_model(&model, &options);
}
