// A drawing thread started with a small stack, through pthreads or the Windows thread calls.
#include "raster/threads/worker_thread.h"

#include <cstdint>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#endif

namespace orrelin {

namespace {

#if defined(_WIN32)
unsigned __stdcall thread_entry(void *start) {
    const WorkerStart *s = static_cast<const WorkerStart *>(start);
    s->main(s->argument);
    return 0;
}
#else
void *thread_entry(void *start) {
    const WorkerStart *s = static_cast<const WorkerStart *>(start);
    s->main(s->argument);
    return nullptr;
}
#endif

} // namespace

bool worker_thread_start(WorkerHandle *thread, const WorkerStart *start) {
    void *argument = const_cast<WorkerStart *>(start);
#if defined(_WIN32)
    // The stack is only reserved; its pages are committed as the thread reaches them.
    const uintptr_t handle =
        _beginthreadex(nullptr, static_cast<unsigned>(worker_stack_bytes), thread_entry, argument,
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) return false;
    *thread = reinterpret_cast<WorkerHandle>(handle);
    return true;
#else
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    // A system whose smallest stack is larger refuses the size, and its default stands.
    pthread_attr_setstacksize(&attributes, worker_stack_bytes);
    const int started = pthread_create(thread, &attributes, thread_entry, argument);
    pthread_attr_destroy(&attributes);
    return started == 0;
#endif
}

void worker_thread_join(WorkerHandle thread) {
#if defined(_WIN32)
    WaitForSingleObject(static_cast<HANDLE>(thread), INFINITE);
    CloseHandle(static_cast<HANDLE>(thread));
#else
    pthread_join(thread, nullptr);
#endif
}

} // namespace orrelin
