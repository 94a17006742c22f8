#pragma once

// A drawing thread of the system's own kind, started with a small stack. A job draws rows with a
// few kilobytes of locals, where the default stack (8 MiB on Linux) would reserve half a gigabyte
// of address space for 63 workers, enough to fail under a limit on it (ulimit -v).

#include <cstddef>

#if defined(_WIN32)
using WorkerHandle = void *; // the thread's HANDLE
#else
#include <pthread.h>
using WorkerHandle = pthread_t;
#endif

namespace orrelin {

// What a worker's stack reserves.
constexpr size_t worker_stack_bytes = size_t{512} << 10;

// What a new thread runs: main(argument). It stays the caller's, and must outlive the thread; the
// thread itself allocates nothing (a thread's first allocation may reserve a heap of its own).
struct WorkerStart {
    void (*main)(void *);
    void *argument;
};

// Starts start->main(start->argument) on a new thread; false when the system refuses it.
bool worker_thread_start(WorkerHandle *thread, const WorkerStart *start);

// Waits for the thread to end and frees what the system holds for it.
void worker_thread_join(WorkerHandle thread);

} // namespace orrelin
