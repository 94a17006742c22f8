// Golden cases: every case of the table in case_table.cpp is drawn on every fill path this
// processor runs and its hash compared with the one recorded in tests/golden/references.txt. A
// single moved bit in any frame, depth value, guard word or span record fails its case, and the
// failure writes the frame, the expected frame and their difference as PNG files into
// golden-failures/ in this build folder (or ORRELIN_GOLDEN_OUT).
//
// The references are recorded from the reference fill path, whatever the process default is:
//     ORRELIN_REGENERATE_GOLDEN=1 ctest -L golden
// Recording is refused while ORRELIN_FILL names another path, so that a run meant for one path
// is never mistaken for the record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/golden/case_check.h"
#include "tests/golden/case_table.h"
#include "tests/golden/reference_file.h"
#include "tests/support/fill_paths.h"
#include "model/file_output.h"

using namespace orrelin;

// How gtest names a case in its output: the reference file's name and settings.
void PrintTo(const GoldenCase &c, std::ostream *os) {
    *os << c.name << ' ' << golden_case_settings(&c);
}

namespace {

const char reference_path[] = ORRELIN_SOURCE_DIR "/tests/golden/references.txt";
const char regenerate_hint[] = "regenerate with ORRELIN_REGENERATE_GOLDEN=1 ctest -L golden";

bool regenerating() {
    const char *flag = std::getenv("ORRELIN_REGENERATE_GOLDEN");
    return flag && *flag && std::string(flag) != "0";
}

const std::map<std::string, ReferenceLine> &references() {
    static const std::map<std::string, ReferenceLine> by_name = [] {
        std::vector<ReferenceLine> lines;
        std::string error;
        std::map<std::string, ReferenceLine> out;
        if (reference_file_read(reference_path, &lines, &error))
            for (const ReferenceLine &line : lines) out[line.name] = line;
        return out;
    }();
    return by_name;
}

class GoldenCaseTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenCaseTest, MatchesReferenceOnEveryPath) {
    if (regenerating()) GTEST_SKIP() << "the references are being regenerated";
    const GoldenCase &c = GetParam();
    auto ref = references().find(c.name);
    ASSERT_NE(ref, references().end())
        << "no reference for " << c.name << " in " << reference_path << "; " << regenerate_hint;
    ASSERT_EQ(ref->second.settings, golden_case_settings(&c))
        << "the reference was recorded for other settings; " << regenerate_hint;
    const std::string folder = golden_failure_folder();
    for (int path : test_support::available_fill_paths()) {
        const CaseRun run = {path};
        std::string message;
        EXPECT_TRUE(golden_case_check(&c, &run, ref->second.hash, folder.c_str(), &message))
            << message;
    }
}

INSTANTIATE_TEST_SUITE_P(golden, GoldenCaseTest,
                         testing::ValuesIn(golden_cases, golden_cases + golden_case_count),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

// Why recording must not run now, or empty: the references come from the reference path only.
std::string recording_refusal() {
    const char *fill = std::getenv("ORRELIN_FILL");
    if (!fill || !*fill || std::string(fill) == fill_path_name(FILL_REFERENCE)) return "";
    return std::string("refusing to record with ORRELIN_FILL=") + fill +
           ": the references are recorded from the reference path only; unset ORRELIN_FILL "
           "or set it to reference";
}

// The file lists each case of the table once, in table order. With ORRELIN_REGENERATE_GOLDEN
// set, this test rewrites it from the reference path instead.
TEST(golden_file, OneLinePerCase) {
    if (regenerating()) {
        const std::string refusal = recording_refusal();
        ASSERT_TRUE(refusal.empty()) << refusal;
        std::vector<uint64_t> hashes;
        for (size_t i = 0; i < golden_case_count; i++) {
            const CaseRun run = {FILL_REFERENCE};
            CaseSink sink;
            golden_case_run(&golden_cases[i], &run, &sink);
            hashes.push_back(sink.hash.value);
        }
        std::string text = reference_file_text(hashes, ORRELIN_BUILD_DESCRIPTION), error;
        ASSERT_TRUE(file_write_whole(reference_path, text.data(), text.size(), &error)) << error;
        return;
    }
    std::vector<ReferenceLine> lines;
    std::string error;
    ASSERT_TRUE(reference_file_read(reference_path, &lines, &error)) << error;
    std::vector<std::string> listed, expected;
    for (const ReferenceLine &line : lines) listed.push_back(line.name);
    for (size_t i = 0; i < golden_case_count; i++) expected.push_back(golden_cases[i].name);
    EXPECT_EQ(listed, expected) << reference_path << " does not list the cases of the table; "
                                << regenerate_hint;
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size())
        << "a name appears twice in the table";
}

} // namespace
