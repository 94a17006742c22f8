// A device's drawing threads live from device_set_threads to the next such call or to
// device_release, whatever the order and however often either is called after device_init: each
// call starts exactly the workers it should (the caller's thread draws too) and ends every one
// the device held before, and none is left once every device is released. Threads are followed
// by their ids in /proc/self/task (Linux), so a thread a sanitizer starts for itself is not
// taken for a device's. Under valgrind (.ci/steps/31-valgrind.sh) and LeakSanitizer this binary
// also shows that nothing the threads hold leaks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "raster/device.h"
#include "scene/scene.h"
#include "tests/support/guarded_frame.h"
#include "tests/support/threads.h"

using namespace orrelin;

namespace {

using ThreadIds = std::set<long>;

ThreadIds thread_ids() {
    // A sanitizer may start a thread of its own along with the process's first (ThreadSanitizer
    // does), which would count as the first device's: so one thread is started and joined
    // before the first look.
    static const bool first_thread_started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)first_thread_started;
    ThreadIds ids;
    test_support::process_thread_ids(&ids);
    return ids;
}

// How many of ids the process runs now.
size_t running(const ThreadIds &ids) {
    const ThreadIds now = thread_ids();
    return static_cast<size_t>(
        std::count_if(ids.begin(), ids.end(), [&now](long id) { return now.count(id) > 0; }));
}

// How many of ids the process still runs once they have had the time to go: a thread that has
// been joined may still be listed for a moment while the kernel finishes its exit, so this
// waits up to a few seconds for them.
size_t still_running(const ThreadIds &ids) {
    size_t n = running(ids);
    for (int i = 0; i < 5000 && n > 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = running(ids);
    }
    return n;
}

// The threads a call started: those running after it that did not before.
ThreadIds started_by(const ThreadIds &before) {
    ThreadIds out;
    for (long id : thread_ids())
        if (before.count(id) == 0) out.insert(id);
    return out;
}

#define SKIP_WITHOUT_THREAD_IDS()                                                                  \
    do {                                                                                           \
        ThreadIds ids;                                                                             \
        if (!test_support::process_thread_ids(&ids))                                               \
            GTEST_SKIP() << "/proc/self/task cannot be read here";                                 \
    } while (0)

// One step on a device: a thread count for device_set_threads, or release.
constexpr int release = -1000;

// The workers a device holds after the step: none after a release, else one fewer than the
// threads it draws with (the caller draws too): those asked for, at most one per processor and
// 64 in all.
size_t workers_after(int step) {
    if (step == release) return 0;
    return static_cast<size_t>(test_support::capped_threads(step) - 1);
}

struct Sequence {
    const char *name;
    std::vector<int> steps;
};

const Sequence sequences[] = {
    {"set then release", {4, release}},
    {"set again and again", {8, 3, 3, 64, 100, 2, release}},
    {"down to one thread and up", {5, 1, 0, -3, 6, release}},
    {"release twice", {3, release, release}},
    {"release set release", {release, 7, release}},
    {"set after release set again", {4, release, 2, 9, release}},
    {"released device never set", {release, release}},
    {"set to one only", {1, 1, release}},
};

class ThreadLifecycleTest : public testing::TestWithParam<Sequence> {};

TEST_P(ThreadLifecycleTest, EachCallEndsTheOldWorkersAndStartsItsOwn) {
    SKIP_WITHOUT_THREAD_IDS();
    Device device;
    device_init(&device, 64, 48, nullptr);
    scene_make_checker(&device);
    ThreadIds held;
    for (int step : GetParam().steps) {
        const std::string what =
            "after step " + (step == release ? std::string("release") : std::to_string(step));
        const ThreadIds before = thread_ids();
        if (step == release)
            device_release(&device);
        else
            device_set_threads(&device, step);
        EXPECT_EQ(still_running(held), 0u) << what << ": the device's earlier workers";
        held = started_by(before);
        EXPECT_EQ(held.size(), workers_after(step)) << what;
        EXPECT_EQ(device_thread_count(&device), 1 + static_cast<int>(workers_after(step))) << what;
        // The threads draw whenever the device still has its buffers.
        if (device.frame_rows) scene_render_frame(&device, MODE_TEXTURE | MODE_WIREFRAME, 1, 3.5f);
    }
    device_release(&device);
    EXPECT_EQ(still_running(held), 0u) << "workers left after the last release";
}

INSTANTIATE_TEST_SUITE_P(hardening, ThreadLifecycleTest, testing::ValuesIn(sequences),
                         [](const testing::TestParamInfo<Sequence> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Several devices, each with its own threads, made and ended in an order of their own.
TEST(ThreadLifecycle, DevicesEndTheirOwnThreadsOnly) {
    SKIP_WITHOUT_THREAD_IDS();
    ThreadIds of_a, of_b, of_c;
    {
        test_support::GuardedFrame a(32, 32), b(16, 64), c(8, 8);
        auto set = [](Device *device, int count) {
            const ThreadIds before = thread_ids();
            device_set_threads(device, count);
            return started_by(before);
        };
        of_a = set(&a.device, 3);
        of_b = set(&b.device, 5);
        of_c = set(&c.device, 2);
        const size_t workers_a = test_support::capped_threads(3) - 1,
                     workers_b = test_support::capped_threads(5) - 1,
                     workers_c = test_support::capped_threads(2) - 1;
        EXPECT_EQ(of_a.size(), workers_a);
        EXPECT_EQ(of_b.size(), workers_b);
        EXPECT_EQ(of_c.size(), workers_c);
        device_release(&b.device);
        EXPECT_EQ(still_running(of_b), 0u);
        EXPECT_EQ(running(of_a) + running(of_c), workers_a + workers_c) << "others ended with b's";
        device_clear(&a.device, 1);
        device_clear(&c.device, 1);
        device_set_threads(&a.device, 1);
        EXPECT_EQ(still_running(of_a), 0u);
        EXPECT_EQ(running(of_c), workers_c) << "c's worker ended with a's";
        EXPECT_EQ(device_thread_count(&c.device), 1 + static_cast<int>(workers_c));
    } // the frames release a and c, and b a second time
    EXPECT_EQ(still_running(of_c), 0u);
}

} // namespace
