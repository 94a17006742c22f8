// The fill paths: which this build and processor can fill by, their names, and the default.
#include "raster/fill_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raster/kernels/span_kernels.h"

namespace orrelin {

namespace {

constexpr const char *path_names[] = {"reference", "portable", "avx2"};

int fastest_path() {
    return fill_path_available(FILL_AVX2) ? FILL_AVX2 : FILL_PORTABLE;
}

// ORRELIN_FILL's path, or the fastest one, with a line on stderr for a value that cannot be used.
int path_from_environment() {
    const char *value = std::getenv("ORRELIN_FILL");
    if (value == nullptr) return fastest_path();
    const int path = fill_path_parse(value);
    if (path >= 0 && fill_path_available(path)) return path;
    const int fallback = fastest_path();
    std::fprintf(stderr, "ORRELIN_FILL=%s %s; filling with %s\n", value,
                 path < 0 ? "is not reference, portable or avx2" : "is not available here",
                 fill_path_name(fallback));
    return fallback;
}

} // namespace

bool fill_path_available(int path) {
    if (path == FILL_AVX2) return span_kernels_avx2() != nullptr;
    return path == FILL_REFERENCE || path == FILL_PORTABLE;
}

const char *fill_path_name(int path) {
    return path >= 0 && path <= FILL_AVX2 ? path_names[path] : nullptr;
}

int fill_path_parse(const char *name) {
    for (int path = 0; path <= FILL_AVX2; path++)
        if (std::strcmp(name, path_names[path]) == 0) return path;
    return -1;
}

int fill_path_default() {
    // A function-local static is initialised once, even when several threads ask at once.
    static const int path = path_from_environment();
    return path;
}

} // namespace orrelin
