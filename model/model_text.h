#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// The longest line an OBJ or MTL file may have, in bytes.
constexpr size_t MODEL_MAX_LINE = 65536;

// Lines of a text file, one at a time, without their end ("\n", "\r\n" or "\r").
struct TextLines {
    const char *p;
    const char *end;
    int number = 0; // of the line last returned, from 1
};

// Refuses what is not 8-bit text: UTF-16 or UTF-32 (by their byte-order marks, or NUL bytes) and
// any NUL byte. Returns false with the reason in *error. A UTF-8 byte-order mark is skipped.
bool text_begin(TextLines *lines, const unsigned char *bytes, size_t size, std::string *error);

// The next line in *line; false at the end or, with the reason in *error, past MODEL_MAX_LINE.
bool text_next(TextLines *lines, std::string_view *line, std::string *error);

// The blank-separated words of line (blanks: spaces and tabs), up to a '#'.
void text_words(std::string_view line, std::vector<std::string_view> *words);

// The rest of line after its first word and the blanks after that, with trailing blanks cut.
std::string_view text_rest(std::string_view line, std::string_view first_word);

// text between single quotes for a message, cut to its first 40 bytes and "..." when longer.
std::string text_quoted(std::string_view text);

} // namespace orrelin
