#pragma once

// Drawing threads in tests: a device that splits every clear and fill among its threads however
// small the work, the thread counts the threaded tests compare with one thread, and the threads
// this process runs.

#include <cstdlib>
#include <set>

#if defined(__linux__)
#include <dirent.h>
#endif

#include "raster/device.h"
#include "raster/threads/device_threads.h"
#include "raster/threads/processors.h"

// ORRELIN_THREAD_SANITIZER is 1 in a ThreadSanitizer build (gcc or clang), which draws some
// tenfold slower and does not let a forked child start threads.
#if defined(__SANITIZE_THREAD__)
#define ORRELIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORRELIN_THREAD_SANITIZER 1
#endif
#endif
#ifndef ORRELIN_THREAD_SANITIZER
#define ORRELIN_THREAD_SANITIZER 0
#endif

namespace test_support {

// Compared with one thread: the smallest split, an odd one, more than a small CI machine has,
// and an odd count above the rows of most test devices (and above their row blocks of 8). Past
// the processors only split_everything gives them all.
inline constexpr int thread_counts[] = {2, 3, 8, 37};

// Gives the device count drawing threads and makes it split every clear and every fill among all
// of them: a one-row trapezoid or a 1 x 1 clear still goes through the workers, most of which
// then find nothing to draw, and sleeping workers are woken for it. The threads are started as
// device_set_threads starts them but without its cap at the processors, so that every machine
// runs the odd counts and the counts above the rows of a device; they end as a device's own do.
// Without threads (count <= 1, or none could be started) the device draws on the caller's thread.
inline void split_everything(orrelin::Device *device, int count) {
    orrelin::device_set_threads(device, 1);
    device->threads = orrelin::device_threads_start(count);
    if (device->threads == nullptr) return;
    orrelin::DeviceSplit *split = orrelin::device_threads_split(device->threads);
    split->min_rows = 0;
    split->min_work = 0;
}

// The threads device_set_threads gives a device for count where the system refuses none: count
// held to the processors this process may run on and to DEVICE_MAX_THREADS, at least 1.
inline int capped_threads(int count) {
    const int most = orrelin::processors_available() < orrelin::DEVICE_MAX_THREADS
                         ? orrelin::processors_available()
                         : orrelin::DEVICE_MAX_THREADS;
    return count < 1 ? 1 : (count < most ? count : most);
}

// The ids of this process's threads, the calling one included: the entries of /proc/self/task.
// False where that cannot be read (not Linux).
inline bool process_thread_ids(std::set<long> *ids) {
    ids->clear();
#if defined(__linux__)
    DIR *dir = opendir("/proc/self/task");
    if (dir == nullptr) return false;
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.') ids->insert(std::strtol(entry->d_name, nullptr, 10));
    closedir(dir);
    return true;
#else
    return false;
#endif
}

} // namespace test_support
