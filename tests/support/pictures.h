#pragma once

// What a drawing leaves, picture after picture, for tests that draw one scene two ways and compare
// the bits: after each picture the guarded pixel memory (guards and row padding included) and the
// depth buffer's bit patterns.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/guarded_frame.h"

namespace test_support {

struct Pictures {
    std::vector<std::string> names;
    std::vector<std::vector<uint32_t>> words;

    void take(const GuardedFrame &f, const std::string &name) {
        const auto memory = f.memory();
        names.push_back(name + ": pixels and guards");
        words.push_back({memory.begin(), memory.end()});
        names.push_back(name + ": depth");
        words.push_back(f.depth_bits());
    }
};

// Empty when both hold the same bits; otherwise the first picture and word that differ, with both
// words.
inline std::string pictures_difference(const Pictures &got, const Pictures &expected) {
    if (got.words.size() != expected.words.size())
        return std::to_string(got.words.size() / 2) + " pictures, expected " +
               std::to_string(expected.words.size() / 2);
    for (size_t p = 0; p < got.words.size(); p++) {
        const auto &a = got.words[p], &b = expected.words[p];
        if (a == b) continue;
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
        char text[64];
        std::snprintf(text, sizeof text, "word %zu: %08x, expected %08x", i,
                      i < a.size() ? a[i] : 0u, i < b.size() ? b[i] : 0u);
        return got.names[p] + ", " + text;
    }
    return "";
}

} // namespace test_support
