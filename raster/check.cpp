// The fatal check: its report on stderr, then the end of the program.
#include "raster/check.h"

#include <cstdio>
#include <cstdlib>

namespace orrelin {

void check_failed(const char *expression, const char *file, int line) {
    // The file's own name only: the folders above it are the build machine's.
    for (const char *c = file; *c; c++)
        if (*c == '/' || *c == '\\') file = c + 1;
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace orrelin
