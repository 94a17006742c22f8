// The processors the process may run on, by its affinity mask where the system has one.
#include "raster/threads/processors.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace orrelin {

namespace {

// The standard library's count, which ignores the affinity mask.
int hardware_threads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n < 1 ? 1 : (n > 1024 ? 1024 : static_cast<int>(n));
}

} // namespace

int processors_available() {
#if defined(__linux__)
    // A fixed mask holds 1,024 processors; with more the call fails and the library's count
    // stands in.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return CPU_COUNT(&mask);
#elif defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        for (; process != 0; process &= process - 1) n++;
        return n;
    }
#endif
    return hardware_threads();
}

} // namespace orrelin
