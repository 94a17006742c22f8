/*
 * Splits a text buffer held in memory into lines and words without copying them. text_begin looks
 * for signs of wide encodings, then points the cursor at the text; text_next moves that cursor one
 * line at a time. text_words and text_rest cut a line further, and their results are views into
 * the caller's bytes, so the buffer must outlive them.
 */
#include "model/model_text.h"

#include <cstring>

namespace orrelin {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

} // namespace

bool text_begin(TextLines *lines, const unsigned char *bytes, size_t size, std::string *error) {
    const char *text = reinterpret_cast<const char *>(bytes);
    if (size >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        *error = "UTF-16 text: expected UTF-8 or ASCII";
        return false;
    }
    // Only the big-endian mark needs a test here: the little-endian one starts with FF FE and was
    // refused above as UTF-16.
    if (size >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
        *error = "UTF-32 text: expected UTF-8 or ASCII";
        return false;
    }
    if (size > 0 && std::memchr(text, 0, size)) {
        *error = "a NUL byte: not a text file (UTF-16 text?)";
        return false;
    }
    lines->p = text;
    lines->end = text + size;
    lines->number = 0;
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) lines->p += 3;
    return true;
}

bool text_next(TextLines *lines, std::string_view *line, std::string *error) {
    // The end leaves *error untouched, so a caller can tell it from an overlong line only by the
    // text there. A final line end yields no extra empty line: "a\n" is one line.
    if (lines->p == lines->end) return false;
    const char *start = lines->p;
    const char *q = start;
    while (q != lines->end && *q != '\n' && *q != '\r') q++;
    lines->number++;
    if (static_cast<size_t>(q - start) > MODEL_MAX_LINE) {
        *error = "line " + std::to_string(lines->number) + " is longer than " +
                 std::to_string(MODEL_MAX_LINE) + " bytes";
        // Jumping to the end makes later calls return false too.
        lines->p = lines->end;
        return false;
    }
    *line = std::string_view(start, static_cast<size_t>(q - start));
    if (q != lines->end && *q == '\r') {
        q++;
        if (q != lines->end && *q == '\n') q++;
    } else if (q != lines->end) {
        q++;
    }
    lines->p = q;
    return true;
}

void text_words(std::string_view line, std::vector<std::string_view> *words) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) i++;
        if (i == line.size() || line[i] == '#') break;
        // A '#' inside a word ends it as well: "v 1#2" gives "v" and "1".
        size_t j = i;
        while (j < line.size() && !is_blank(line[j]) && line[j] != '#') j++;
        words->push_back(line.substr(i, j - i));
        i = j;
    }
}

std::string_view text_rest(std::string_view line, std::string_view first_word) {
    // first_word must be a view into line itself, since its offset comes from subtracting the two
    // data pointers.
    size_t i = static_cast<size_t>(first_word.data() - line.data()) + first_word.size();
    while (i < line.size() && is_blank(line[i])) i++;
    size_t j = line.size();
    while (j > i && is_blank(line[j - 1])) j--;
    return line.substr(i, j - i);
}

std::string text_quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text.substr(0, 40));
    if (text.size() > 40) quoted.append("...");
    quoted.push_back('\'');
    return quoted;
}

} // namespace orrelin
