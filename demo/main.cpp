#include <cstdio>
#include <cstring>
#include <string>

#include "demo/demo.h"

namespace {

// The model a command line names with --model FILE (or --model=FILE), or null; other arguments
// are ignored, as they always were. *status gets 2 when --model has no file.
const char *model_argument(int argc, char **argv, int *status) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--model") == 0) {
            if (i + 1 < argc && argv[i + 1][0] != '\0') return argv[i + 1];
            *status = 2;
            return nullptr;
        }
        if (std::strncmp(argv[i], "--model=", 8) == 0) {
            if (argv[i][8] != '\0') return argv[i] + 8;
            *status = 2;
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

// The entry point on every platform. The Windows build is a GUI program with this same main
// (demo/CMakeLists.txt), so it starts without a console. With --model FILE it shows that model;
// a file that cannot be loaded is reported by one line on stderr and exit status 2, before any
// window opens.
int main(int argc, char **argv) {
    int status = 0;
    const char *path = model_argument(argc, argv, &status);
    if (status != 0) {
        std::fputs("orrelin: --model needs a file name\n", stderr);
        return status;
    }
    if (!path) return demo_run();
    orrelin::Model model;
    std::string error;
    if (!orrelin::model_load(&model, path, &error)) {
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
    return demo_run_model(&model);
}
