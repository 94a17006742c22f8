// When the system refuses threads, device_set_threads is not fatal: the device draws with the
// threads that did start, or on the caller's alone, draws the same bits, and says nothing. The
// refusal is real: a child process lowers its limit on processes (RLIMIT_NPROC, which counts
// threads too) before it asks for threads. The limit binds root only under another user, so a
// child of root first takes an unused user id; any other user's child can only be given no new
// thread at all, as its other processes count against the limit too.
// In the same way a child restricts the processors it may run on (sched_setaffinity), and a
// device asked for more threads than those gets one per processor, and draws the same bits.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#define ORRELIN_CAN_LIMIT_THREADS 1
#endif

#include "raster/device.h"
#include "scene/scene.h"
#include "tests/support/threads.h"

using namespace orrelin;

namespace {

#if ORRELIN_CAN_LIMIT_THREADS && !ORRELIN_THREAD_SANITIZER

constexpr int width = 97, height = 61;

// Three demo frames, one in each mode, drawn on threads threads with every clear and fill split:
// the pixels and depth bits of each, one after another. *drawing is the threads the device got.
// capped: the threads as device_set_threads gives them, held to the processors.
std::vector<uint32_t> draw_frames(int threads, int *drawing, bool capped = false) {
    std::vector<uint32_t> pixels(width * height), out;
    Device device;
    device_init(&device, width, height, pixels.data());
    if (capped) {
        device_set_threads(&device, threads);
        if (device.threads) *device_threads_split(device.threads) = {0, 0};
    } else {
        test_support::split_everything(&device, threads);
    }
    *drawing = device_thread_count(&device);
    scene_make_checker(&device);
    for (int mode : {1, 2, 5}) { // wireframe, texels, colour under lines
        scene_render_frame(&device, mode, 0.7f, 2.2f);
        out.insert(out.end(), pixels.begin(), pixels.end());
        const uint32_t *depth = reinterpret_cast<const uint32_t *>(device.depth_rows[0]);
        out.insert(out.end(), depth, depth + pixels.size());
    }
    // Asked again under the same limit (the threads just ended may still count against it for a
    // moment), and released.
    device_set_threads(&device, threads);
    if (device_thread_count(&device) < 1 || device_thread_count(&device) > *drawing) *drawing = -1;
    device_release(&device);
    return out;
}

// How the child ended: 0 when all went as expected.
enum ChildResult : int {
    child_ok = 0,
    child_no_user = 10,  // the user id could not be changed: the test cannot run here
    child_no_limit = 11, // setrlimit or sched_setaffinity refused
    child_threads = 12,  // the device drew with another number of threads than the limit allows
    child_bits = 13,     // it drew other bits than one thread
};

// A user id no process of the system runs as, so that the child's own threads are the only
// ones its limit counts.
constexpr uid_t unused_id = 2000000000u;

struct ChildRun {
    int result = -1;
    std::string output; // what the child wrote to stdout and stderr
};

// Forks a child that runs body and exits with its result.
ChildRun run_child(const std::function<int()> &body) {
    int pipe_ends[2];
    ChildRun run;
    if (pipe(pipe_ends) != 0) return run;
    // Output still buffered in this process would be written again by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Everything the child writes goes to the parent, which expects nothing.
        dup2(pipe_ends[1], 1);
        dup2(pipe_ends[1], 2);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        _exit(body());
    }
    close(pipe_ends[1]);
    char buffer[512];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, n);
    close(pipe_ends[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.result = WEXITSTATUS(status);
    return run;
}

// Forks a child that may have at most `processes` processes and threads of its user (itself
// included), asks for `asked` threads, draws, and compares with expected. Returns how it ended.
ChildRun run_limited(int processes, int asked, int allowed, const std::vector<uint32_t> &expected) {
    return run_child([&] {
        if (geteuid() == 0 && (setgid(unused_id) != 0 || setuid(unused_id) != 0))
            return int{child_no_user};
        const rlimit limit = {static_cast<rlim_t>(processes), static_cast<rlim_t>(processes)};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) return int{child_no_limit};
        int drawing = 0;
        const std::vector<uint32_t> bits = draw_frames(asked, &drawing);
        if (drawing != allowed) return int{child_threads};
        return int{bits == expected ? child_ok : child_bits};
    });
}

TEST(ThreadFallback, FewerThreadsThanAskedDrawTheSameBitsQuietly) {
    int one = 0;
    const std::vector<uint32_t> expected = draw_frames(1, &one);
    ASSERT_EQ(one, 1);
    struct Case {
        int processes; // the child's limit: itself and its threads
        int asked;
        int drawing; // the threads it then draws with: the child and the workers that started
    };
    std::vector<Case> cases = {{1, 8, 1}};
    // Only a child of root can take a user of its own, whose every process is the child's.
    if (geteuid() == 0) cases.insert(cases.end(), {{2, 8, 2}, {3, 8, 3}, {5, 37, 5}, {7, 7, 7}});
    for (const Case &c : cases) {
        const ChildRun run = run_limited(c.processes, c.asked, c.drawing, expected);
        if (run.result == child_no_user) GTEST_SKIP() << "the user id cannot be changed here";
        const std::string what = "limit " + std::to_string(c.processes) + ", " +
                                 std::to_string(c.asked) + " threads asked for";
        EXPECT_EQ(run.result, child_ok) << what << " (" << child_threads << ": other thread count, "
                                        << child_bits << ": other bits)";
        EXPECT_EQ(run.output, "") << what << ": the device said something";
    }
}

TEST(ThreadFallback, NoMoreThreadsThanTheProcessorsAllowedAndTheSameBits) {
    int one = 0;
    const std::vector<uint32_t> expected = draw_frames(1, &one);
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    const struct {
        int processors; // the first of this process's own that the child keeps
        int asked, drawing;
    } cases[] = {{1, 64, 1}, {2, 64, 2}, {3, 64, 3}, {3, 37, 3}, {3, 2, 2}, {2, 3, 2}};
    for (const auto &c : cases) {
        if (c.processors > CPU_COUNT(&mine)) continue;
        const ChildRun run = run_child([&] {
            cpu_set_t kept;
            CPU_ZERO(&kept);
            for (int cpu = 0, n = 0; n < c.processors; cpu++)
                if (CPU_ISSET(cpu, &mine)) CPU_SET(cpu, &kept), n++;
            if (sched_setaffinity(0, sizeof kept, &kept) != 0) return int{child_no_limit};
            int drawing = 0;
            const std::vector<uint32_t> bits = draw_frames(c.asked, &drawing, true);
            if (drawing != c.drawing) return int{child_threads};
            return int{bits == expected ? child_ok : child_bits};
        });
        const std::string what = std::to_string(c.processors) + " processors, " +
                                 std::to_string(c.asked) + " threads asked for";
        EXPECT_EQ(run.result, child_ok) << what << " (" << child_threads << ": other thread count, "
                                        << child_bits << ": other bits)";
        EXPECT_EQ(run.output, "") << what << ": the device said something";
    }
}

#else

TEST(ThreadFallback, FewerThreadsThanAskedDrawTheSameBitsQuietly) {
    GTEST_SKIP() << "needs fork and RLIMIT_NPROC (Linux); under ThreadSanitizer a forked child "
                    "may not start threads";
}

TEST(ThreadFallback, NoMoreThreadsThanTheProcessorsAllowedAndTheSameBits) {
    GTEST_SKIP() << "needs fork and sched_setaffinity (Linux); under ThreadSanitizer a forked "
                    "child may not start threads";
}

#endif

} // namespace
