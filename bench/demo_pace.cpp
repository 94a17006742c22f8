// orrelin-pace [frames]: the demo's own pace. Runs the real frame loop (demo_run, with its 1 ms
// pause per frame) on the headless screen for the given number of frames in each draw mode, and
// prints frames per second and the processor time the process used, all its threads together, as
// JSON. Space presses queued before the first frames pick the mode; ORRELIN_THREADS gives the
// drawing threads, as to the demo.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#ifdef _WIN32
#include <windows.h>
#endif

#include "demo/demo.h"
#include "scene/scene_mode.h"
#include "screen/keys.h"
#include "screen/screen_headless.h"

using namespace orrelin;

namespace {

// Processor seconds the process has used, every thread's.
double processor_seconds() {
#ifdef _WIN32
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto seconds = [](FILETIME t) {
        return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
#else
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

struct Run {
    double seconds;
    double processor;
};

// Seconds and processor seconds for one run of the loop that presses Space `presses` times and
// then draws `frames`.
Run run(int presses, int frames) {
    screen_headless_reset();
    // Frame k reads the keys as pump 2k - 1 left them: down on odd frames, up on the next.
    for (int p = 0; p < presses; p++) {
        screen_headless_queue_key(4 * p + 1, KEY_SPACE, 1);
        screen_headless_queue_key(4 * p + 3, KEY_SPACE, 0);
    }
    screen_headless_close_after(frames + 2 * presses);
    const double processor_start = processor_seconds();
    auto start = std::chrono::steady_clock::now();
    int result = demo_run();
    auto stop = std::chrono::steady_clock::now();
    const double processor = processor_seconds() - processor_start;
    if (result != 0) {
        std::fprintf(stderr, "orrelin-pace: the frame loop returned %d\n", result);
        std::exit(1);
    }
    return {std::chrono::duration<double>(stop - start).count(), processor};
}

} // namespace

int main(int argc, char **argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (frames < 1) frames = 1;
    std::printf("{\n");
    // m presses of Space bring the loop to scene_modes[m].
    for (int m = 0; m < scene_mode_count; m++) {
        const Run r = run(m, frames);
        int total = screen_headless_presents();
        double fps = total / r.seconds;
        std::printf("  \"%s\": {\"frames\": %d, \"seconds\": %.4f, \"fps\": %.1f, \"sleeps\": %d, "
                    "\"processor_seconds\": %.4f}%s\n",
                    scene_mode_name(scene_modes[m]), total, r.seconds, fps,
                    screen_headless_sleeps(), r.processor, m + 1 < scene_mode_count ? "," : "");
    }
    std::printf("}\n");
    return 0;
}
