#pragma once

#include <cstdint>
#include <string>
#include <vector>

// tests/golden/references.txt: a header of '#' lines, then one line per golden case,
//     <name> <hash, 16 hex digits> <settings, as golden_case_settings gives them>
// in the order of the case table.
struct ReferenceLine {
    std::string name;
    uint64_t hash = 0;
    std::string settings;
};

// The lines of the file at path, comments and blank lines left out. False, with *error, when the
// file cannot be read or a line has no name and hash.
bool reference_file_read(const char *path, std::vector<ReferenceLine> *lines, std::string *error);

// The whole file for the given hashes of golden_cases (in table order), with the build that made
// them named in the header.
std::string reference_file_text(const std::vector<uint64_t> &hashes, const char *build_description);

// 16 lower-case hex digits.
std::string golden_hash_hex(uint64_t hash);
