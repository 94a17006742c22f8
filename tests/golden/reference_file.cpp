/*
 * Turns golden hashes into the text of a reference file and parses such a file back. The writer
 * emits '#' lines, then name, hash and settings parted by spaces; the reader skips the '#' lines
 * and splits on those spaces, so the two must change together and a case name cannot contain a
 * space.
 */
#include "tests/golden/reference_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/golden/case_table.h"

using namespace orrelin;

namespace {

const char header[] =
    "# Golden references: one line per case of tests/golden/case_table.cpp. Columns: name, hash,\n"
    "# settings. The hash (tests/golden/golden_hash.h) covers what the case's kind draws: a\n"
    "# frame's pixels packed as orrelin-frame --raw writes them; for the other kinds the caller\n"
    "# memory with its guard words and the depth after each frame, and the span records of direct\n"
    "# span calls. Recorded from the reference fill path; checked on every path this processor\n"
    "# runs. Regenerate, after a deliberate change to what is drawn, from a build folder with\n"
    "#     ORRELIN_REGENERATE_GOLDEN=1 ctest -L golden\n"
    "# (always recorded from the reference path; refused while ORRELIN_FILL names another one).\n";

} // namespace

std::string golden_hash_hex(uint64_t hash) {
    // Sixteen digits and the terminating null; a hash of 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool reference_file_read(const char *path, std::vector<ReferenceLine> *lines, std::string *error) {
    std::ifstream in(path);
    if (!in) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    std::string text;
    // Skipped lines count too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, text); number++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        ReferenceLine line;
        std::string hex;
        char *end = nullptr;
        if (fields >> line.name >> hex) line.hash = std::strtoull(hex.c_str(), &end, 16);
        // end stays null when a field is missing, and points at the first character that is not a
        // hex digit otherwise.
        if (hex.size() != 16 || !end || *end) {
            *error = std::string(path) + ":" + std::to_string(number) + ": no name and hash";
            return false;
        }
        std::getline(fields >> std::ws, line.settings);
        // Appended without clearing, so lines read before a bad one stay in the caller's vector.
        lines->push_back(line);
    }
    return true;
}

std::string reference_file_text(const std::vector<uint64_t> &hashes,
                                const char *build_description) {
    std::string text = header;
    text += std::string("# Made with: ") + build_description + "\n";
    for (size_t i = 0; i < golden_case_count && i < hashes.size(); i++) {
        std::string name = golden_cases[i].name;
        // Hashes start at column 32: a 10-character name gets 22 spaces, and one of 31 or more
        // still gets one.
        name.append(name.size() < 31 ? 32 - name.size() : 1, ' ');
        text += name + golden_hash_hex(hashes[i]) + "  " + golden_case_settings(&golden_cases[i]) +
                "\n";
    }
    return text;
}
