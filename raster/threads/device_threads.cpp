// The drawing threads: the hand-off of one job to the workers and back, and the rule for how many
// threads a split call uses.
#include "raster/threads/device_threads.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>

#include "raster/device.h"
#include "raster/threads/worker_thread.h"

namespace orrelin {

namespace {

using Clock = std::chrono::steady_clock;

// How long a worker spins for its next job before it sleeps. Waking a sleeper takes tens of
// microseconds, so while jobs come in bursts (the split draw calls of a frame, with the lines and
// small triangles the caller draws alone between them) a worker should spin through the gaps;
// across a pause (the demo's 1 ms between frames) spinning only burns the processor. So each
// worker times its waits: after a gap longer than pause_gap it spins half as long as before, at
// least spin_least, and after a shorter one spin_step longer, at most spin_most. Where pauses come
// every few jobs, as in the demo, the spin stays short; where they are rare it soon reaches
// spin_most. The spin is plain loads: a pause instruction in a loop makes some hypervisors take
// the processor away.
constexpr std::chrono::microseconds spin_most{200}, spin_least{2}, spin_step{2}, pause_gap{800};

// A split call within pause_gap of the end of the last continues a burst; in a burst that has
// gone on for long_burst the calls are likely to go on, so a sleeper woken once finds the next
// calls while it spins.
constexpr std::chrono::microseconds long_burst{1000};

// The job word: the job's number above 8 bits of its thread count (stop_threads ends every
// worker). The door word: the low 32 bits of the number of the job it admits to, a closed bit,
// and how many workers are inside.
constexpr uint64_t threads_mask = 0xFF;
constexpr uint64_t stop_threads = 0xFF;
constexpr uint64_t door_closed = uint64_t{1} << 31;
constexpr uint64_t door_inside = door_closed - 1;

} // namespace

// The hand-off, and what makes it sound.
//
// 1. The caller writes run and context, opens the door for job n (door = n << 32) and publishes
//    n and its thread count in the job word, a release (sequentially consistent, for step 4): a
//    worker that acquires the word sees run, context and the open door.
// 2. A named worker goes in by a compare-exchange that adds 1 to the door's count only while the
//    door is open for n, runs the job, and takes the 1 away, a release (sequentially consistent,
//    for step 4): its writes are published to whoever acquires the door after it.
// 3. The caller runs its own share, closes the door (fetch_or, acquire and release) and waits,
//    acquiring, until the count is 0: every worker that went in has left, and its writes are
//    seen. A worker that comes after the close skips the job: every piece was taken before the
//    close, so it holds up nothing. Entering and leaving are single atomic operations; nothing
//    locks while jobs keep coming.
// 4. Waiting is spinning on a word, then sleeping on one's own mutex and condition with one's bit
//    set in asleep (bit 0 the caller, bit n worker n). A sleeper takes its mutex, sets its bit,
//    looks at the word once more and only then waits on its condition, which lets the mutex go;
//    whoever changes the word looks at asleep afterwards and, for every sleeper it concerns,
//    passes through that sleeper's mutex and notifies its condition. The bit and the word are
//    both written and read sequentially consistent, so of the sleeper's look at the word and the
//    waker's look at asleep at least one sees the other's write: the sleeper either saw the
//    change, or is notified, and the pass through its mutex cannot come between its look and its
//    wait. (std::atomic wait and notify measured slower here, waking 15 sleepers: BM_ThreadWake.)
struct DeviceThreads {
    alignas(64) std::atomic<uint64_t> job{0}; // written by the caller, read by every worker
    ThreadJob run = nullptr;
    void *context = nullptr;
    alignas(64) std::atomic<uint64_t> door{0}; // written by every worker that comes in or leaves
    alignas(64) std::atomic<uint64_t> asleep{0};
    struct alignas(64) Sleep {
        std::mutex mutex;
        std::condition_variable wake;
    } sleep[DEVICE_MAX_THREADS];
    DeviceSplit split = {8, 1 << 12};
    Clock::time_point last_split{};  // when the caller's last split call began or ended
    Clock::time_point burst_start{}; // when the first split call since the last pause began
    int count = 1;                   // the caller and the workers that started
    struct Worker {
        DeviceThreads *threads;
        int index;
        WorkerHandle handle;
        WorkerStart start;
    } workers[DEVICE_MAX_THREADS];
};

namespace {

thread_local int this_slot = 0;

// Whether the job word asks thread slot to come (every worker is asked to stop).
bool names(uint64_t job, int slot) {
    const uint64_t threads = job & threads_mask;
    return threads == stop_threads || static_cast<uint64_t>(slot) < threads;
}

// The bits in asleep of workers 1 .. threads - 1.
uint64_t workers_below(uint64_t threads) {
    const uint64_t all = threads >= 64 ? ~uint64_t{0} : (uint64_t{1} << threads) - 1;
    return all & ~uint64_t{1};
}

// Wakes the sleepers among who (bits of asleep), after a change of the word they wait for
// (step 4).
void wake_sleepers(DeviceThreads *t, uint64_t who) {
    for (uint64_t sleeping = t->asleep.load(std::memory_order_seq_cst) & who; sleeping != 0;
         sleeping &= sleeping - 1) {
        DeviceThreads::Sleep *s = &t->sleep[std::countr_zero(sleeping)];
        { std::lock_guard<std::mutex> pass(s->mutex); }
        s->wake.notify_one();
    }
}

// Sleeps on slot's condition until done() holds; done reads the word sequentially consistent
// (step 4).
template <typename Done> void sleep_until(DeviceThreads *t, int slot, Done done) {
    const uint64_t bit = uint64_t{1} << slot;
    DeviceThreads::Sleep *s = &t->sleep[slot];
    std::unique_lock<std::mutex> lock(s->mutex);
    t->asleep.fetch_or(bit, std::memory_order_seq_cst);
    while (!done()) s->wake.wait(lock);
    t->asleep.fetch_and(~bit, std::memory_order_relaxed);
}

// How long to spin for the next job after waiting gap for the last.
Clock::duration next_spin(Clock::duration spin, Clock::duration gap) {
    if (gap > pause_gap) return spin / 2 > spin_least ? spin / 2 : Clock::duration(spin_least);
    return spin + spin_step < spin_most ? spin + spin_step : Clock::duration(spin_most);
}

// The next job word after seen that names worker slot, or the stop; spin is how long to spin
// for it, adapted for the next wait.
uint64_t wait_for_job(DeviceThreads *t, int slot, uint64_t seen, Clock::duration *spin) {
    const Clock::time_point start = Clock::now();
    Clock::time_point now = start; // read every 64 looks
    for (int i = 1; now - start < *spin; i++) {
        const uint64_t job = t->job.load(std::memory_order_acquire);
        if (job != seen && names(job, slot)) {
            *spin = next_spin(*spin, now - start);
            return job;
        }
        if (i % 64 == 0) now = Clock::now();
    }
    uint64_t job = seen;
    sleep_until(t, slot, [&] {
        job = t->job.load(std::memory_order_seq_cst);
        return job != seen && names(job, slot);
    });
    *spin = next_spin(*spin, Clock::now() - start);
    return job;
}

void worker_main(void *argument) {
    const DeviceThreads::Worker *worker = static_cast<const DeviceThreads::Worker *>(argument);
    DeviceThreads *t = worker->threads;
    this_slot = worker->index;
    Clock::duration spin = spin_most;
    for (uint64_t job = 0;;) {
        job = wait_for_job(t, worker->index, job, &spin);
        if ((job & threads_mask) == stop_threads) return;
        const uint64_t open = (job >> 8 & 0xFFFFFFFFu) << 32;
        uint64_t door = t->door.load(std::memory_order_acquire);
        bool inside = false;
        while ((door & ~door_inside) == open && !inside)
            inside = t->door.compare_exchange_weak(door, door + 1, std::memory_order_acq_rel,
                                                   std::memory_order_acquire);
        if (!inside) continue; // too late: the work is taken
        t->run(t->context);
        // Leaving is a read-modify-write, sequentially consistent as step 4 needs before the look
        // at asleep, and a release of the job's writes (step 2).
        door = t->door.fetch_sub(1, std::memory_order_seq_cst) - 1;
        if (door == (open | door_closed)) wake_sleepers(t, 1); // the last one out
    }
}

// Opens the door for the next job and publishes it for threads threads (or the stop), step 1.
void publish(DeviceThreads *t, uint64_t threads) {
    const uint64_t number = (t->job.load(std::memory_order_relaxed) >> 8) + 1;
    t->door.store((number & 0xFFFFFFFFu) << 32, std::memory_order_relaxed);
    t->job.store(number << 8 | threads, std::memory_order_seq_cst);
    wake_sleepers(t, workers_below(threads));
}

// How many threads work is worth when each must get factor times a split's minimum.
int worth(const DeviceThreads *t, int64_t rows, int64_t work, int64_t factor) {
    int64_t parts = t->count;
    if (t->split.min_rows > 0 && rows / t->split.min_rows < parts) parts = rows / t->split.min_rows;
    if (t->split.min_work > 0 && work / (t->split.min_work * factor) < parts)
        parts = work / (t->split.min_work * factor);
    return parts < 1 ? 1 : static_cast<int>(parts);
}

} // namespace

DeviceThreads *device_threads_start(int count) {
    if (count <= 1) return nullptr;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // WebAssembly built without threads: no thread can start. The caller's thread draws alone.
    return nullptr;
#endif
    if (count > DEVICE_MAX_THREADS) count = DEVICE_MAX_THREADS;
    DeviceThreads *t = new (std::nothrow) DeviceThreads;
    if (!t) return nullptr;
    // Where the system gives fewer threads than asked for, draw with those that started.
    while (t->count < count) {
        DeviceThreads::Worker *w = &t->workers[t->count];
        w->threads = t;
        w->index = t->count;
        w->start = {worker_main, w};
        if (!worker_thread_start(&w->handle, &w->start)) break;
        t->count++;
    }
    if (t->count == 1) {
        delete t;
        return nullptr;
    }
    return t;
}

void device_threads_stop(DeviceThreads *t) {
    if (!t) return;
    publish(t, stop_threads);
    for (int i = 1; i < t->count; i++) worker_thread_join(t->workers[i].handle);
    delete t;
}

int device_threads_slot() {
    return this_slot;
}

int device_threads_count(const DeviceThreads *t) {
    return t ? t->count : 1;
}

void device_threads_run(DeviceThreads *t, int threads, ThreadJob run, void *context) {
    if (threads > device_threads_count(t)) threads = device_threads_count(t);
    if (!t || threads <= 1) {
        run(context);
        return;
    }
    t->run = run;
    t->context = context;
    publish(t, static_cast<uint64_t>(threads));
    run(context);
    // Step 3: every piece of the work is taken; close the door and wait for the workers inside.
    if ((t->door.fetch_or(door_closed, std::memory_order_acq_rel) & door_inside) == 0) return;
    Clock::time_point now = Clock::now(); // read every 64 looks
    const Clock::time_point until = now + spin_most;
    for (int i = 1; t->door.load(std::memory_order_acquire) & door_inside; i++)
        if (i % 64 == 0 && (now = Clock::now()) > until) {
            sleep_until(
                t, 0, [t] { return (t->door.load(std::memory_order_seq_cst) & door_inside) == 0; });
            now = Clock::now();
            break;
        }
    // A burst is timed from about here, as a long job's workers are still awake after it.
    t->last_split = now;
}

DeviceSplit *device_threads_split(DeviceThreads *t) {
    return &t->split;
}

int device_threads_worth(const DeviceThreads *t, int64_t rows, int64_t work) {
    return t ? worth(t, rows, work, 1) : 1;
}

// The rule. Waking a sleeper takes tens of microseconds, and it comes with cold caches: woken for
// a small call it comes too late for it and then spins for nothing, as in the demo, whose frame of
// a dozen split calls takes a third of a millisecond between pauses of one. So a call worth more
// than one thread goes to the workers still awake (1 .. awake, who would otherwise spin for
// nothing), and to sleepers only as far as the call is worth wake_factor times a split's minimum
// for each of them; or to every worker once the split calls have come in a burst for long_burst,
// as the calls are then likely to go on and a sleeper woken once finds the next ones awake.
int device_threads_for(DeviceThreads *t, int64_t rows, int64_t work) {
    if (!t || worth(t, rows, work, 1) <= 1) return 1;
    const Clock::time_point now = Clock::now(), last = t->last_split;
    t->last_split = now;
    if (now - last >= pause_gap) t->burst_start = now;
    if (now - t->burst_start >= long_burst) return t->count;
    // Only a guess, for speed: a worker that falls asleep just now is not woken for the call.
    const int awake = std::countr_zero(t->asleep.load(std::memory_order_relaxed) >> 1 |
                                       uint64_t{1} << (t->count - 1));
    const int wake = worth(t, rows, work, wake_factor);
    return wake > awake + 1 ? wake : awake + 1;
}

} // namespace orrelin
