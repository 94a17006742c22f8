// The fatal check: its report on stderr, then the end of the program.
#include "raster/check.h"

#include <cstdio>
#include <cstdlib>

namespace orrelin {

void check_failed(const char *expression, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

} // namespace orrelin
