/*
 * Runs a golden case and compares its hash with the recorded one; a match ends the check after
 * that single run. On a mismatch the reference path draws the case too, and its hash decides
 * whether it can supply the expected picture. The case is then run again to capture the step to
 * show, once for the failing path and, if the reference hash matches the record, once for the
 * reference. The message and the failure pictures are built from these captures.
 */
#include "tests/golden/case_check.h"

#include <cstdlib>

#include "tests/golden/failure_pictures.h"
#include "tests/golden/reference_file.h"

using namespace orrelin;

namespace {

// The first step at which the two runs' hashes part.
size_t first_difference(const CaseSink *a, const CaseSink *b) {
    // Stops at the end of the shorter list, so if one run's hashes are a prefix of the other's,
    // the result is the shorter length.
    size_t i = 0;
    while (i < a->step_hashes.size() && i < b->step_hashes.size() &&
           a->step_hashes[i] == b->step_hashes[i])
        i++;
    return i;
}

// The index of the last step that is a picture, found from the end: for picture, record, picture,
// record it is 2. Without a picture it is 0.
size_t last_picture(const CaseSink *sink) {
    size_t i = sink->step_is_picture.size();
    while (i > 0 && !sink->step_is_picture[i - 1]) i--;
    return i > 0 ? i - 1 : 0;
}

// "picture 3 of 48", or for a span record "span record 7 of 400 (pictured: the target after
// it)".
std::string describe_step(const CaseSink *sink, size_t step) {
    size_t pictures_before = 0, records_before = 0, pictures = 0, records = 0;
    // Pictures and span records are numbered separately, from 1. With record, record, picture,
    // record, picture, step 3 reads "span record 3 of 3" and step 4 "picture 2 of 2".
    for (size_t i = 0; i < sink->step_is_picture.size(); i++) {
        bool picture = sink->step_is_picture[i];
        (picture ? pictures : records)++;
        if (i < step) (picture ? pictures_before : records_before)++;
    }
    if (step < sink->step_is_picture.size() && !sink->step_is_picture[step])
        return "span record " + std::to_string(records_before + 1) + " of " +
               std::to_string(records) + " (pictured: the next picture)";
    return "picture " + std::to_string(pictures_before + 1) + " of " + std::to_string(pictures);
}

// Runs the whole case again with a fresh sink, as the hashing runs are given no capture to fill.
void capture_step(const GoldenCase *c, const CaseRun *run, size_t step, GoldenCapture *out) {
    CaseSink sink;
    sink.capture_from = static_cast<int>(step);
    sink.capture = out;
    golden_case_run(c, run, &sink);
}

} // namespace

std::string golden_failure_folder() {
    // An empty variable counts as unset.
    const char *folder = std::getenv("ORRELIN_GOLDEN_OUT");
    return folder && *folder ? folder : ORRELIN_GOLDEN_FAILURES;
}

// Writes the message only when it returns false; on a match the caller's string stays as it was.
bool golden_case_check(const GoldenCase *c, const CaseRun *run, uint64_t recorded,
                       const char *folder, std::string *message) {
    CaseSink actual;
    golden_case_run(c, run, &actual);
    if (actual.hash.value == recorded) return true;

    const std::string path_name = fill_path_name(run->path) ? fill_path_name(run->path) : "?";
    // On several threads the message and the pictures' names say how many.
    std::string picture_name = std::string(c->name) + "-" + path_name, threads;
    if (run->threads > 1) {
        threads = " on " + std::to_string(run->threads) + " threads" +
                  (run->default_split ? "" : ", every clear and fill split");
        picture_name += "-" + std::to_string(run->threads) + "threads";
    }
    std::string text = std::string(c->name) + " on the " + path_name + " path" + threads +
                       ": hash " + golden_hash_hex(actual.hash.value) + ", recorded " +
                       golden_hash_hex(recorded) + " (" + golden_case_settings(c) + ")\n";

    const CaseRun reference = {FILL_REFERENCE};
    CaseSink derived;
    golden_case_run(c, &reference, &derived);
    // The reference path's pictures count as expected only while its hash still equals the
    // recorded one.
    const bool expected_known = derived.hash.value == recorded;

    size_t step = expected_known ? first_difference(&actual, &derived) : last_picture(&actual);
    GoldenCapture frame, expected;
    capture_step(c, run, step, &frame);
    if (expected_known) {
        capture_step(c, &reference, step, &expected);
        std::string difference = golden_capture_difference(&frame, &expected);
        text += std::string("first difference from the reference path") +
                (run->threads > 1 ? " on one thread" : "") + " at " + describe_step(&actual, step) +
                (difference.empty() ? "" : ": " + difference) + "\n";
    } else {
        std::string why;
        // Tested first, because a failing reference run can equal the derived hash, which says
        // nothing about the other paths.
        if (run->path == FILL_REFERENCE)
            why = "the recorded bits come from this path itself";
        else if (actual.hash.value == derived.hash.value)
            why = "the reference path draws these same bits, so every path has changed";
        else
            why = "the reference path draws " + golden_hash_hex(derived.hash.value) +
                  ", neither these bits nor the recorded ones";
        text += "no expected picture: " + why +
                " (a change to what is drawn, or an out-of-date reference file); pictured: the "
                "last picture (" +
                describe_step(&actual, step) + ")\n";
    }
    // A null expected capture tells the writer that there is only the drawn frame.
    text += golden_write_failure_pictures(folder, picture_name, &frame,
                                          expected_known ? &expected : nullptr);
    *message = text;
    return false;
}
