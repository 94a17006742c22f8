#include "raster/device_threads.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace {

// Spins of a waiting thread before it sleeps: long enough to cover the gap between two draw
// calls of one frame (tens of microseconds), short against the pause between frames.
constexpr int spin_limit = 4096;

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
    for (int i = 0; i < spin_limit; i++) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        relax();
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
    DeviceSplit split = {1 << 15, 8};
    // A new job is published by a new generation; every worker answers each one by counting
    // pending down, whether it has a part or not.
    std::atomic<uint32_t> generation{0};
    std::atomic<int> pending{0};
    bool stopping = false;
    ThreadPart run = nullptr;
    void *context = nullptr;
    int parts = 0;
};

namespace {

void worker_main(DeviceThreads *t, int part) {
    uint32_t seen = 0;
    for (;;) {
        seen = wait_for_change(t->generation, seen);
        if (t->stopping) return;
        if (part < t->parts) t->run(t->context, part, t->parts);
        if (t->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) t->pending.notify_one();
    }
}

// Publishes the job (or the stop) to every worker.
void publish(DeviceThreads *t) {
    t->pending.store(static_cast<int>(t->workers.size()), std::memory_order_relaxed);
    t->generation.fetch_add(1, std::memory_order_release);
    t->generation.notify_all();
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
    t->stopping = true;
    publish(t);
    for (std::thread &w : t->workers) w.join();
    delete t;
}

int device_threads_count(const DeviceThreads *t) {
    return t ? 1 + static_cast<int>(t->workers.size()) : 1;
}

void device_threads_run(DeviceThreads *t, int parts, ThreadPart run, void *context) {
    if (!t || parts <= 1) {
        run(context, 0, 1);
        return;
    }
    t->run = run;
    t->context = context;
    t->parts = parts;
    publish(t);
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
