// The golden cases on several threads: every device of a case draws on 2, 3, 8 or 37 threads
// and splits every clear and fill among them however small, on every fill path, and must give
// the bits recorded from one thread on the reference path; the demo frames also with the
// device's own thresholds. 2 and 3 threads run the whole table, 8 and 37 a part of it
// (on_every_count). A difference writes its pictures as for the one-thread cases, named with the
// thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/golden/case_check.h"
#include "tests/golden/case_table.h"
#include "tests/golden/reference_file.h"
#include "tests/support/fill_paths.h"
#include "tests/support/threads.h"

using namespace orrelin;

namespace {

const char reference_path[] = ORRELIN_SOURCE_DIR "/tests/golden/references.txt";

// The recorded hash of every case, by name; golden_file.OneLinePerCase checks the file itself.
const std::map<std::string, uint64_t> &recorded() {
    static const std::map<std::string, uint64_t> by_name = [] {
        std::vector<ReferenceLine> lines;
        std::string error;
        std::map<std::string, uint64_t> out;
        if (reference_file_read(reference_path, &lines, &error))
            for (const ReferenceLine &line : lines) out[line.name] = line.hash;
        return out;
    }();
    return by_name;
}

struct ThreadedCase {
    const GoldenCase *golden;
    int threads;
    bool default_split;
};

void PrintTo(const ThreadedCase &c, std::ostream *os) {
    *os << c.golden->name << " on " << c.threads << " threads"
        << (c.default_split ? ", default split" : "");
}

// The larger counts run on a part of the table, so that the suite stays quick on a machine with
// two processors (where 37 threads take turns): every clear and demo frame, the models' frames up
// to 320 x 240, and of the other kinds, at every size, the depth-only fill (mode 0), texels (2),
// colour under lines (5) and everything at once (7).
bool on_every_count(const GoldenCase &c) {
    if (c.kind == KIND_CLEAR || c.kind == KIND_FRAME) return true;
    if (c.kind == KIND_MODEL) return c.width * c.height <= 320 * 240;
    return c.mode == 0 || c.mode == 2 || c.mode == 5 || c.mode == 7;
}

// ThreadSanitizer checks every access of every split whatever the picture, and slows drawing
// some tenfold; there the long sweeps (millions of pixels in all) run on three threads only.
bool on_this_count(const GoldenCase &c, int threads) {
#if ORRELIN_THREAD_SANITIZER
    const int64_t drawn = int64_t{c.width} * c.height * (c.kind == KIND_SWEEP ? c.frames : 1);
    if (drawn > 4000000 && threads != 3) return false;
#endif
    return threads <= 3 || on_every_count(c);
}

std::vector<ThreadedCase> threaded_cases() {
    std::vector<ThreadedCase> out;
    for (int threads : test_support::thread_counts)
        for (size_t i = 0; i < golden_case_count; i++)
            if (on_this_count(golden_cases[i], threads))
                out.push_back({&golden_cases[i], threads, false});
    // The device's own thresholds, as a program that only calls device_set_threads gets them:
    // the demo's and the models' frames, where they split the clear and the large fills.
    for (size_t i = 0; i < golden_case_count; i++)
        if (golden_cases[i].kind == KIND_FRAME || golden_cases[i].kind == KIND_MODEL)
            for (int threads : {3, 8}) out.push_back({&golden_cases[i], threads, true});
    return out;
}

class GoldenThreadsTest : public testing::TestWithParam<ThreadedCase> {};

TEST_P(GoldenThreadsTest, MatchesOneThreadOnEveryPath) {
    const ThreadedCase &c = GetParam();
    auto hash = recorded().find(c.golden->name);
    ASSERT_NE(hash, recorded().end()) << "no reference for " << c.golden->name;
    const std::string folder = golden_failure_folder();
    for (int path : test_support::available_fill_paths()) {
        const CaseRun run = {path, nullptr, c.threads, c.default_split};
        std::string message;
        EXPECT_TRUE(golden_case_check(c.golden, &run, hash->second, folder.c_str(), &message))
            << message;
    }
}

INSTANTIATE_TEST_SUITE_P(golden, GoldenThreadsTest, testing::ValuesIn(threaded_cases()),
                         [](const testing::TestParamInfo<ThreadedCase> &info) {
                             return std::string(info.param.golden->name) + "_" +
                                    std::to_string(info.param.threads) + "threads" +
                                    (info.param.default_split ? "_default_split" : "");
                         });

} // namespace
