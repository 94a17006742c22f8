#pragma once

// The threads that draw for one device (device_set_threads), and the fork and join of one piece of
// work over them. Workers wait for work by spinning while jobs come in bursts, then by sleeping,
// so a device that draws nothing costs no processor time; nothing is allocated after the threads
// start.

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
// (raster/worker_thread.h).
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

// How much work a split must at least bring every thread: below these, a clear or a fill runs on
// the caller's thread alone, and a mesh is drawn triangle by triangle. A clear's pixel is a plain
// store, so a clear needs clear_factor times the pixels of a fill. Tests set all to 0 to split
// everything, however small.
struct DeviceSplit {
    int min_pixels;    // per thread, of a fill
    int min_rows;      // per thread
    int min_triangles; // per thread, of a mesh
};
constexpr int clear_factor = 16;
DeviceSplit *device_threads_split(DeviceThreads *threads);

// A sleeping worker is woken only for work that brings every thread sleeper_factor times the
// least work of a split (see device_threads.cpp).
constexpr int sleeper_factor = 16;

// How many threads work of rows rows and pixels pixels is worth: 1 without workers.
int device_threads_parts(const DeviceThreads *threads, int rows, int64_t pixels);

// How many threads to share work of rows rows and pixels pixels among, for device_threads_run:
// 1 to draw it alone. Work worth more than one thread (device_threads_parts) goes to every thread
// once split calls have come in a burst for a while, as the workers then spin for their next job
// and come for nothing; otherwise to the workers still awake, and to sleepers only where waking
// them pays (see device_threads.cpp), as waking one takes tens of microseconds.
int device_threads_share(DeviceThreads *threads, int rows, int64_t pixels);

// The same for work worth parts threads, and wake_parts where each thread must get
// sleeper_factor times the least work of a split: for work measured otherwise, as a mesh's.
int device_threads_share_parts(DeviceThreads *threads, int parts, int wake_parts);

} // namespace orrelin
