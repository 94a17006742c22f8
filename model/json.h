#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orrelin {

enum JsonType : int {
    JSON_NULL,
    JSON_FALSE,
    JSON_TRUE,
    JSON_NUMBER,
    JSON_STRING,
    JSON_ARRAY,
    JSON_OBJECT
};

// One value of a parsed document. Arrays and objects list their members as indices into the
// document's values; a member of an object carries its key.
struct JsonValue {
    JsonType type;
    std::string text; // a string's contents (UTF-8), a number's digits as written, a member's key
    int first = -1;   // arrays and objects: the first member, or -1
    int next = -1;    // the member after this one in its array or object, or -1
    int count = 0;    // arrays and objects: how many members
    int sorted = -1;  // large objects: their index into JsonDocument::sorted_members
    std::string key;  // for a member of an object
};

struct JsonDocument {
    std::vector<JsonValue> values; // values[0] is the root
    // For each object of more than a few members, its members sorted by key (document order among
    // equal keys), so that a lookup costs log n whatever a file puts in an object.
    std::vector<std::vector<int>> sorted_members;
};

// Limits on what a document may hold, so that no input can exhaust the memory or the stack.
constexpr int JSON_MAX_DEPTH = 64;
constexpr int JSON_MAX_VALUES = 1 << 20;

// Parses UTF-8 JSON text (RFC 8259; a leading byte-order mark is skipped) into *doc. Returns false
// with a one-line reason in *error ("line 3: expected ':' after an object key").
bool json_parse(const char *text, size_t size, JsonDocument *doc, std::string *error);

// The first member named key of the object at index object, or -1 (also when object is not an
// object).
int json_member(const JsonDocument *doc, int object, const char *key);

} // namespace orrelin
