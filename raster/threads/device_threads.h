#pragma once

// The threads that draw for one device (device_set_threads): the mechanism, the fork and join of
// one job over them (device_threads_run), and the policy, how many of them one draw call's work
// is shared among (device_threads_for). Nothing is allocated after the threads start.

#include <cstdint>

namespace orrelin {

struct DeviceThreads;

// A job: run(context) is called on the caller's thread and on up to threads - 1 workers at the
// same time. Each call takes pieces of the work from a counter in context until none is left, so
// the job is done by whoever runs it, however many do; pieces must not write the same memory.
using ThreadJob = void (*)(void *context);

// Up to count - 1 workers (the caller is the count-th thread; at most DEVICE_MAX_THREADS in all),
// fewer when the system refuses more; null when count <= 1 or no worker can be started. Unlike
// device_set_threads, it does not hold count to the processors. Workers have small stacks
// (raster/threads/worker_thread.h).
DeviceThreads *device_threads_start(int count);

// Ends and joins the workers and frees threads; null is allowed.
void device_threads_stop(DeviceThreads *threads);

// Which of the drawing threads this is: worker n (1 ..) inside a job of its device, 0 on any
// other thread, the caller's.
int device_threads_slot();

// The drawing threads, the caller's included: 1 + the workers that started.
int device_threads_count(const DeviceThreads *threads);

// Runs the job on the caller's thread and on the first threads - 1 workers (threads from 1 to
// device_threads_count), and returns when the job is done, its writes visible to the caller.
void device_threads_run(DeviceThreads *pool, int threads, ThreadJob run, void *context);

// The policy. A split call's work is measured in filled pixels: a clear's pixel, a plain store,
// counts 1 / clear_factor of one, and a mesh's triangle (its corners, its bin, its set-up)
// triangle_work. A split must bring every thread at least min_rows rows and min_work of work;
// tests set both to 0 to split everything, however small.
struct DeviceSplit {
    int min_rows;
    int64_t min_work;
};
constexpr int clear_factor = 16;
constexpr int64_t triangle_work = 64;
DeviceSplit *device_threads_split(DeviceThreads *threads);

// How many threads work of rows rows and work work is worth, each getting a split's minimum: 1
// to device_threads_count.
int device_threads_worth(const DeviceThreads *threads, int64_t rows, int64_t work);

// A sleeping worker is woken only for work worth wake_factor times a split's minimum per thread.
constexpr int wake_factor = 16;

// How many threads to share work of rows rows and work work among, for device_threads_run (1: the
// caller draws it alone). The one rule (see device_threads.cpp): work worth one thread stays on
// the caller's; work worth more goes to every worker still awake, and to sleepers only as far as
// it is worth wake_factor times a split's minimum for each, or once split calls have kept coming
// for a while without a pause.
int device_threads_for(DeviceThreads *threads, int64_t rows, int64_t work);

} // namespace orrelin
