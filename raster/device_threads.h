#pragma once

// The threads that draw for one device (device_set_threads), and the fork and join of one piece of
// work over them. Workers wait for work by spinning briefly, then by sleeping, so a device that
// draws nothing costs no processor time; nothing is allocated after the threads start.

#include <cstdint>

struct DeviceThreads;

// One piece of work, split in parts: run(context, part, parts) is called once for every part in
// 0..parts-1, each on its own thread. Parts must not write the same memory.
using ThreadPart = void (*)(void *context, int part, int parts);

// Up to count - 1 workers (the caller is the count-th thread), fewer when the system refuses more;
// null when count <= 1 or no worker can be started.
DeviceThreads *device_threads_start(int count);

// Ends and joins the workers and frees threads; null is allowed.
void device_threads_stop(DeviceThreads *threads);

// The drawing threads, the caller's included: 1 + the workers that started.
int device_threads_count(const DeviceThreads *threads);

// Runs parts (1..device_threads_count) parts of the work, part 0 on the caller's thread, and
// returns when every part is done, its writes visible to the caller.
void device_threads_run(DeviceThreads *threads, int parts, ThreadPart run, void *context);

// How much work a split must at least bring: below these, a clear or a fill runs on the caller's
// thread alone. Tests set both to 0 to split everything, however small.
struct DeviceSplit {
    int min_pixels; // per part
    int min_rows;   // per part
};
DeviceSplit *device_threads_split(DeviceThreads *threads);

// How many parts work of rows rows and pixels pixels is split in: 1 without threads.
int device_threads_parts(const DeviceThreads *threads, int rows, int64_t pixels);
