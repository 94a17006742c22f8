#pragma once

// Files from a table in memory, for the loader tests' small files that name other files, and the
// bytes of little-endian floats for their binary buffers.

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// A ModelFiles reader over files (path to bytes); asked lists every path read, in order.
struct TableFiles {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    static bool read(void *context, const std::string &path, size_t,
                     std::vector<unsigned char> *bytes, std::string *error) {
        TableFiles *t = static_cast<TableFiles *>(context);
        t->asked.push_back(path);
        auto found = t->files.find(path);
        if (found == t->files.end()) {
            *error = "no such file";
            return false;
        }
        bytes->assign(found->second.begin(), found->second.end());
        return true;
    }
};

// Appends values to bin as the bytes of 32-bit floats, in this machine's order (the tests that
// use it run where that is little-endian, as glTF's buffers are).
inline void put_floats(std::string *bin, std::initializer_list<float> values) {
    for (float f : values) {
        char b[4];
        std::memcpy(b, &f, 4);
        bin->append(b, 4);
    }
}
