#include "raster/device_threads.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace {

// How long a waiting thread spins before it sleeps: longer than the gap between two draw calls
// of one frame, so a frame's jobs find their workers awake, and short against the pause between
// frames. Waking a sleeping thread costs tens of microseconds.
constexpr std::chrono::microseconds spin_time{200};

// Tells the processor that this is a wait loop, so a spinning thread gives way to its sibling.
inline void relax() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#elif defined(__GNUC__) && defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until value no longer holds old, spinning first, then sleeping.
template <typename T> T wait_for_change(const std::atomic<T> &value, T old) {
    const auto until = std::chrono::steady_clock::now() + spin_time;
    for (int i = 1;; i++) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    for (;;) {
        value.wait(old, std::memory_order_acquire);
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
    }
}

} // namespace

struct DeviceThreads {
    std::vector<std::thread> workers;
    DeviceSplit split = {1 << 13, 8};
    // A job is published as one word: its number, counted up, above the number of its parts, so
    // a worker reads both at once and only the workers with a part answer. Those count pending
    // down; run and context are not written again before every one of them has.
    std::atomic<uint64_t> job{0};
    std::atomic<int> pending{0};
    ThreadPart run = nullptr;
    void *context = nullptr;
};

namespace {

constexpr uint64_t parts_mask = 0xFF; // parts of a job: at most 255
constexpr uint64_t stop_parts = 0xFF; // the job that ends every worker

void worker_main(DeviceThreads *t, int part) {
    uint64_t seen = 0;
    for (;;) {
        seen = wait_for_change(t->job, seen);
        const int parts = static_cast<int>(seen & parts_mask);
        if (parts == static_cast<int>(stop_parts)) return;
        if (part < parts) {
            t->run(t->context, part, parts);
            if (t->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) t->pending.notify_one();
        }
    }
}

// Publishes a job of parts parts (or the stop) to the workers.
void publish(DeviceThreads *t, uint64_t parts) {
    t->pending.store(parts == stop_parts ? 0 : static_cast<int>(parts) - 1,
                     std::memory_order_relaxed);
    const uint64_t number = (t->job.load(std::memory_order_relaxed) | parts_mask) + 1;
    t->job.store(number | parts, std::memory_order_release);
    t->job.notify_all();
}

} // namespace

DeviceThreads *device_threads_start(int count) {
    if (count <= 1) return nullptr;
    DeviceThreads *t = new (std::nothrow) DeviceThreads;
    if (!t) return nullptr;
    try {
        t->workers.reserve(static_cast<size_t>(count - 1));
        for (int part = 1; part < count; part++) t->workers.emplace_back(worker_main, t, part);
    } catch (...) {
        // The system gave fewer threads than asked for: draw with those that started.
    }
    if (t->workers.empty()) {
        delete t;
        return nullptr;
    }
    return t;
}

void device_threads_stop(DeviceThreads *t) {
    if (!t) return;
    publish(t, stop_parts);
    for (std::thread &w : t->workers) w.join();
    delete t;
}

int device_threads_count(const DeviceThreads *t) {
    return t ? 1 + static_cast<int>(t->workers.size()) : 1;
}

void device_threads_run(DeviceThreads *t, int parts, ThreadPart run, void *context) {
    if (parts > device_threads_count(t)) parts = device_threads_count(t);
    if (!t || parts <= 1) {
        run(context, 0, 1);
        return;
    }
    t->run = run;
    t->context = context;
    publish(t, static_cast<uint64_t>(parts));
    run(context, 0, parts);
    for (int left = t->pending.load(std::memory_order_acquire); left != 0;)
        left = wait_for_change(t->pending, left);
}

DeviceSplit *device_threads_split(DeviceThreads *t) {
    return &t->split;
}

int device_threads_parts(const DeviceThreads *t, int rows, int64_t pixels) {
    if (!t) return 1;
    int64_t parts = device_threads_count(t);
    if (t->split.min_rows > 0 && rows / t->split.min_rows < parts) parts = rows / t->split.min_rows;
    if (t->split.min_pixels > 0 && pixels / t->split.min_pixels < parts)
        parts = pixels / t->split.min_pixels;
    return parts < 1 ? 1 : static_cast<int>(parts);
}
