#pragma once

#include <cstdint>
#include <string>

#include "tests/golden/case_run.h"
#include "tests/golden/case_table.h"

// The folder failure pictures go to: ORRELIN_GOLDEN_OUT when it is set, else golden-failures/ in
// the golden tests' build folder.
std::string golden_failure_folder();

// Runs the case as run says and compares its hash with recorded. On a difference it finds the
// first step that differs from the same case on the reference path, when that path still draws
// the recorded bits, and writes that picture of both runs and their difference into folder (only
// the run's own last picture when the recorded bits cannot be re-derived); *message then says
// what differs and names the files. Returns whether the hash matched.
bool golden_case_check(const GoldenCase *c, const CaseRun *run, uint64_t recorded,
                       const char *folder, std::string *message);
