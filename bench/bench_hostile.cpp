// Hostile model files (support/hostile_models.h): one load of each, its time and, on Linux, the
// memory it adds at its peak, measured in a child process so that no other benchmark's peak
// hides it. A case past its stated bound is reported as an error, which .ci/steps/50-bench.sh
// turns into a failure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/hostile_models.h"

namespace {

#if defined(__linux__)
// The resident memory now, in kilobytes.
long resident_kb() {
    long pages = 0, resident = 0;
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const bool ok = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return ok ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// What one load adds to the resident memory at its peak, in megabytes, or -1 where it cannot be
// told. The child starts with the parent's pages as its own high-water mark.
double peak_megabytes(support::HostileModel *c) {
    const long before = resident_kb();
    const pid_t child = fork();
    if (child < 0 || before < 0) return -1;
    if (child == 0) {
        orrelin::Model model;
        std::string error;
        support::hostile_load(c, &model, &error);
        _exit(0);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
    const long added = usage.ru_maxrss - before;
    return static_cast<double>(added > 0 ? added : 0) / 1024.0;
}
#else
double peak_megabytes(support::HostileModel *) {
    return -1;
}
#endif

void BM_HostileModel(benchmark::State &state) {
    support::HostileModel c = support::hostile_model(static_cast<int>(state.range(0)));
    double fastest = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        orrelin::Model model;
        std::string error;
        const bool loaded = support::hostile_load(&c, &model, &error);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = seconds < fastest ? seconds : fastest;
        if (loaded != c.loads) state.SkipWithError(("unexpected outcome: " + error).c_str());
    }
    const double peak = peak_megabytes(&c);
    state.SetLabel(c.name);
    state.counters["peak_MB"] = peak;
    state.counters["bound_s"] = c.seconds;
    state.counters["bound_MB"] = c.megabytes;
    if (fastest > c.seconds)
        state.SkipWithError(("slower than " + std::to_string(c.seconds) + " s").c_str());
    else if (peak > c.megabytes)
        state.SkipWithError(
            ("more than " + std::to_string(c.megabytes) + " MB at its peak").c_str());
}

const bool registered = [] {
    for (int i = 0; i < support::hostile_model_count(); i++)
        benchmark::RegisterBenchmark("BM_HostileModel", BM_HostileModel)
            ->Arg(static_cast<int64_t>(i))
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
