#include "raster/device_threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace orrelin {

namespace {

// How long a waiting thread spins before it sleeps: longer than the gap between two draw calls
// of one frame, so a frame's jobs find their workers awake, and short against the pause between
// frames. Waking a sleeping thread costs tens of microseconds. The spin is plain loads: a pause
// instruction in a loop makes some hypervisors take the processor away.
constexpr std::chrono::microseconds spin_time{200};

// Where a waiting thread sleeps once its spin is over: a mutex and a condition per kind of word.
// Every change of a word is followed by a pass through the mutex and a notify, so a thread that
// found the word unchanged under the mutex is always woken. (Not std::atomic::wait: some
// standard libraries lose wake-ups on words of 64 bits.)
struct Sleep {
    std::mutex mutex;
    std::condition_variable changed;
};

// Waits until value no longer holds old, spinning first, then sleeping; returns the new value.
template <typename T> T wait_for_change(const std::atomic<T> &value, T old, Sleep *sleep) {
    const auto until = std::chrono::steady_clock::now() + spin_time;
    for (int i = 1;; i++) {
        const T now = value.load(std::memory_order_acquire);
        if (now != old) return now;
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    std::unique_lock<std::mutex> lock(sleep->mutex);
    T now;
    sleep->changed.wait(lock, [&] { return (now = value.load(std::memory_order_acquire)) != old; });
    return now;
}

// Wakes every thread sleeping on a word that has just changed.
void notify_change(Sleep *sleep) {
    { std::lock_guard<std::mutex> pass(sleep->mutex); }
    sleep->changed.notify_all();
}

// The job word: the job's number above its thread count (at most 255; stop_threads ends every
// worker). The door word: the low 32 bits of the number of the job it admits to, a closed flag,
// and how many workers are inside.
constexpr uint64_t threads_mask = 0xFF;
constexpr uint64_t stop_threads = 0xFF;
constexpr uint64_t door_closed = uint64_t{1} << 31;
constexpr uint64_t door_inside = door_closed - 1;

} // namespace

// A job is published in the job word; the workers it names wake and go in through the door,
// unless the caller has closed it behind its own share of the work. The caller then waits only
// for the workers inside: a worker the system holds back, and that never came in, holds up
// nothing, as every job takes its work from a counter and is done by whoever runs it.
struct DeviceThreads {
    std::vector<std::thread> workers;
    DeviceSplit split = {1 << 12, 8, 64};
    std::atomic<uint64_t> job{0};
    std::atomic<uint64_t> door{0};
    Sleep job_sleep, door_sleep;
    ThreadJob run = nullptr;
    void *context = nullptr;
};

namespace {

thread_local int this_slot = 0;

void worker_main(DeviceThreads *t, int index) {
    this_slot = index;
    uint64_t seen = 0;
    for (;;) {
        seen = wait_for_change(t->job, seen, &t->job_sleep);
        const uint64_t threads = seen & threads_mask;
        if (threads == stop_threads) return;
        if (static_cast<uint64_t>(index) >= threads) continue;
        const uint64_t number = (seen >> 8) & 0xFFFFFFFFu;
        uint64_t door = t->door.load(std::memory_order_acquire);
        bool inside = false;
        while ((door >> 32) == number && !(door & door_closed) && !inside)
            inside = t->door.compare_exchange_weak(door, door + 1, std::memory_order_acq_rel,
                                                   std::memory_order_acquire);
        if (!inside) continue; // too late: the work is done
        t->run(t->context);
        door = t->door.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if ((door & door_closed) && (door & door_inside) == 0) notify_change(&t->door_sleep);
    }
}

// Publishes job number number for threads threads (or the stop).
void publish(DeviceThreads *t, uint64_t number, uint64_t threads) {
    t->door.store((number & 0xFFFFFFFFu) << 32, std::memory_order_relaxed);
    t->job.store(number << 8 | threads, std::memory_order_release);
    notify_change(&t->job_sleep);
}

uint64_t next_number(const DeviceThreads *t) {
    return (t->job.load(std::memory_order_relaxed) >> 8) + 1;
}

} // namespace

DeviceThreads *device_threads_start(int count) {
    if (count <= 1) return nullptr;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // WebAssembly built without threads: no thread can start, and with exceptions off the
    // refusal would abort rather than throw. The caller's thread draws alone.
    return nullptr;
#endif
    DeviceThreads *t = new (std::nothrow) DeviceThreads;
    if (!t) return nullptr;
    try {
        t->workers.reserve(static_cast<size_t>(count - 1));
        for (int index = 1; index < count; index++) t->workers.emplace_back(worker_main, t, index);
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
    publish(t, next_number(t), stop_threads);
    for (std::thread &w : t->workers) w.join();
    delete t;
}

int device_threads_slot() {
    return this_slot;
}

int device_threads_count(const DeviceThreads *t) {
    return t ? 1 + static_cast<int>(t->workers.size()) : 1;
}

void device_threads_run(DeviceThreads *t, int threads, ThreadJob run, void *context) {
    if (threads > device_threads_count(t)) threads = device_threads_count(t);
    if (!t || threads <= 1) {
        run(context);
        return;
    }
    t->run = run;
    t->context = context;
    publish(t, next_number(t), static_cast<uint64_t>(threads));
    run(context);
    // Every piece of the work is taken; close the door and wait for the workers inside.
    uint64_t door = t->door.fetch_or(door_closed, std::memory_order_acq_rel) | door_closed;
    while ((door & door_inside) != 0) door = wait_for_change(t->door, door, &t->door_sleep);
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

} // namespace orrelin
