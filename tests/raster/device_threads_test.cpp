// The drawing threads' fork and join (raster/threads/device_threads.h): a job runs on the caller's thread
// and on at most the named workers, each once and on a thread of its own; every worker named
// comes in while the caller is still at work; the job's writes are seen by the caller when run
// returns; jobs that follow one another closely lose no piece of work and do none twice; how
// many threads a piece of work is worth, and how many it is shared among (the rule).

#include "raster/threads/device_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

using namespace orrelin;

namespace {

constexpr int max_runners = 64;

// A job of pieces pieces, taken from a counter by whoever runs it. Each piece and each runner
// writes its own slot, in plain memory.
struct PieceJob {
    int pieces = 0;
    std::atomic<int> next_piece{0};
    int done[256] = {};
    // Who ran the job, in the order they came in.
    std::atomic<int> runners{0};
    std::thread::id runner[max_runners];
    // When set, every call waits until this many runners have come in before it takes a piece.
    int wait_for = 0;
};

void run_pieces(void *context) {
    PieceJob *job = static_cast<PieceJob *>(context);
    const int me = job->runners.fetch_add(1, std::memory_order_relaxed);
    if (me < max_runners) job->runner[me] = std::this_thread::get_id();
    while (job->runners.load(std::memory_order_relaxed) < job->wait_for) std::this_thread::yield();
    for (int k; (k = job->next_piece.fetch_add(1, std::memory_order_relaxed)) < job->pieces;)
        job->done[k]++;
}

// The runners of a finished job: how many, each on a thread of its own, the caller among them.
void expect_runners(const PieceJob &job, int at_most, const char *what) {
    const int n = job.runners.load();
    EXPECT_GE(n, 1) << what;
    EXPECT_LE(n, at_most) << what;
    std::set<std::thread::id> threads(job.runner, job.runner + (n < max_runners ? n : max_runners));
    EXPECT_EQ(static_cast<int>(threads.size()), n) << what << ": a thread ran the job twice";
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << what << ": not on the caller";
}

void expect_every_piece_once(const PieceJob &job, const char *what) {
    for (int k = 0; k < job.pieces; k++) ASSERT_EQ(job.done[k], 1) << what << ": piece " << k;
}

TEST(DeviceThreadsStart, NoWorkersForOneThreadOrFewer) {
    for (int count : {-1, 0, 1}) EXPECT_EQ(device_threads_start(count), nullptr) << count;
    EXPECT_EQ(device_threads_count(nullptr), 1);
    device_threads_stop(nullptr);
}

TEST(DeviceThreadsRun, WithoutWorkersTheCallerRunsTheWholeJob) {
    for (int threads : {1, 2, 9}) {
        PieceJob job;
        job.pieces = 40;
        device_threads_run(nullptr, threads, run_pieces, &job);
        EXPECT_EQ(job.runners.load(), 1);
        EXPECT_EQ(job.runner[0], std::this_thread::get_id());
        expect_every_piece_once(job, "no workers");
    }
}

TEST(DeviceThreadsRun, AtMostTheNamedThreadsEachOnce) {
    for (int count : {2, 3, 8, 37}) {
        DeviceThreads *pool = device_threads_start(count);
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(device_threads_count(pool), count);
        // More threads than the pool has are as many as it has.
        for (int threads : {1, 2, count - 1, count, count + 1, 64}) {
            PieceJob job;
            job.pieces = 256;
            device_threads_run(pool, threads, run_pieces, &job);
            const std::string what =
                std::to_string(count) + " threads, job for " + std::to_string(threads);
            expect_runners(job, threads < count ? threads : count, what.c_str());
            expect_every_piece_once(job, what.c_str());
        }
        device_threads_stop(pool);
    }
}

// The caller's call waits for the others, so the job ends only once every named worker has come
// in: a worker that is never woken, or is shut out while the caller still works, hangs it. Jobs
// come at once, while the workers spin, and after a pause of a few milliseconds, when they sleep.
TEST(DeviceThreadsRun, EveryNamedWorkerComesInWhileTheCallerWorks) {
    for (int count : {2, 3, 8, 37}) {
        DeviceThreads *pool = device_threads_start(count);
        ASSERT_NE(pool, nullptr);
        const struct {
            int threads, pause_ms;
        } jobs[] = {{2, 0}, {count, 0}, {2, 3}, {count, 3}, {count - 1, 3}};
        for (const auto [threads, pause_ms] : jobs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            PieceJob job;
            job.pieces = 100;
            job.wait_for = threads;
            device_threads_run(pool, threads, run_pieces, &job);
            EXPECT_EQ(job.runners.load(), threads) << count << " threads";
            expect_runners(job, threads, "every worker in");
            expect_every_piece_once(job, "every worker in");
        }
        device_threads_stop(pool);
    }
}

TEST(DeviceThreadsRun, BackToBackJobsLoseNoPieceAndRepeatNone) {
    constexpr int count = 5, jobs = 20000;
    DeviceThreads *pool = device_threads_start(count);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < jobs; i++) {
        // Each job for a different number of threads and of pieces, so a worker left out of one
        // job is named in the next.
        PieceJob job;
        job.pieces = 1 + i % 23;
        device_threads_run(pool, 1 + i % count, run_pieces, &job);
        expect_every_piece_once(job, ("job " + std::to_string(i)).c_str());
        if (HasFatalFailure()) break;
    }
    device_threads_stop(pool);
}

TEST(DeviceThreadsWorth, TheSplitThresholdsBoundTheThreads) {
    DeviceThreads *pool = device_threads_start(8);
    ASSERT_NE(pool, nullptr);
    DeviceSplit *split = device_threads_split(pool);
    const struct {
        int min_rows;
        int64_t min_work;
        int64_t rows, work;
        int parts;
    } cases[] = {
        {0, 0, 1, 1, 8},                      // nothing holds the split back: every thread
        {8, 0, 7, 1 << 20, 1},                // fewer rows than one thread takes
        {8, 0, 24, 1 << 20, 3},               // three threads' worth of rows
        {8, 0, 1000, 1 << 20, 8},             // never more than the pool has
        {0, 100, 1000, 99, 1},                // less work than one thread takes
        {0, 100, 1000, 250, 2},               // two threads' worth of work
        {8, 100, 24, 1000, 3},                // the tighter bound wins: rows
        {8, 100, 1000, 500, 5},               // work
        {1, 1, 1 << 30, int64_t{1} << 40, 8}, // no overflow
    };
    for (const auto &c : cases) {
        *split = {c.min_rows, c.min_work};
        EXPECT_EQ(device_threads_worth(pool, c.rows, c.work), c.parts)
            << "at least " << c.min_rows << " rows, " << c.min_work << " work; work of " << c.rows
            << " rows, " << c.work;
    }
    EXPECT_EQ(device_threads_worth(nullptr, 1000, 1 << 20), 1);
    device_threads_stop(pool);
}

// While the workers sleep, work worth 3 of 8 threads goes to the caller alone, after a pause and
// in a short burst of split calls; once the burst has gone on, to all 8, as the workers then spin
// for the next call; work worth wake_factor times a split's minimum for n threads wakes n of them
// even after a pause. (That a call goes to every worker still awake is a matter of speed alone,
// shown by the benchmarks.) The workers fall asleep in their own time, so each case is tried
// again until they have, for a few seconds at most.
TEST(DeviceThreadsFor, WakesSleepersOnlyWhereThatPays) {
    DeviceThreads *pool = device_threads_start(8);
    ASSERT_NE(pool, nullptr);
    const DeviceSplit split = *device_threads_split(pool);
    const int rows = 1000;
    const int64_t small = 3 * split.min_work, large = wake_factor * 8 * split.min_work;
    EXPECT_EQ(device_threads_for(pool, rows, split.min_work - 1), 1) << "not worth a split";
    EXPECT_EQ(device_threads_for(pool, split.min_rows - 1, large), 1) << "not worth a split";

    // Each try comes after a pause of 2 ms, which the workers sleep through, and is no burst.
    auto holds_soon = [](auto attempt) {
        for (int i = 0; i < 1000; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (attempt()) return true;
        }
        return false;
    };
    // For small work none is woken, after the pause or in the few calls that follow it.
    EXPECT_TRUE(holds_soon([&] {
        int most = 0;
        for (int call = 0; call < 10; call++) {
            const int threads = device_threads_for(pool, rows, small);
            most = threads > most ? threads : most;
        }
        return most == 1;
    })) << "sleepers woken for small work";
    EXPECT_TRUE(holds_soon([&] {
        int last = 0;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3))
            last = device_threads_for(pool, rows, small);
        return last == 8;
    })) << "a long burst left workers out";
    EXPECT_TRUE(holds_soon([&] { return device_threads_for(pool, rows, large) == 8; }))
        << "sleepers not woken for large work";
    EXPECT_TRUE(holds_soon([&] {
        return device_threads_for(pool, rows, wake_factor * 5 * split.min_work) == 5;
    })) << "sleepers not woken for the work they are worth";
    EXPECT_EQ(device_threads_for(nullptr, rows, large), 1) << "no workers, yet shared";
    // With the thresholds at 0 (the tests' split_everything) every worker is woken for anything.
    *device_threads_split(pool) = {0, 0};
    EXPECT_TRUE(holds_soon([&] { return device_threads_for(pool, 1, 1) == 8; }));
    device_threads_stop(pool);
}

} // namespace
