/*
 * Turns JSON text into a flat array of values joined by indices, and finds object members by key.
 * json_parse runs a recursive descent over one cursor: value appends an entry and, for an array or
 * object, hands over to members, which calls value for each member and links the results in
 * document order. The first failure writes the error line and unwinds as false, leaving the
 * document partly filled. Once the whole text has parsed, json_parse builds sorted member lists
 * for the larger objects; json_member searches those by halving and walks the links of the others.
 */
#include "model/json.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orrelin {

namespace {

// The state of one parse. p moves from start towards end and is compared with end before the text
// is read, so the text needs no terminating zero. doc and error belong to the caller.
struct Parser {
    const char *p;
    const char *end;
    const char *start;
    JsonDocument *doc;
    std::string *error;

    // Counts the newlines before p afresh on each call; only fail asks for it, so a parse that
    // succeeds pays nothing. With two newlines before p the result is 3.
    int line() const {
        int n = 1;
        for (const char *q = start; q < p && q < end; q++) n += *q == '\n';
        return n;
    }
    // Returns false so that a caller can report and leave in one statement.
    bool fail(const char *what) {
        *error = "line " + std::to_string(line()) + ": " + what;
        return false;
    }
    void skip_blanks() {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) p++;
    }
    // Looks only at the word's own length: of "truest" the first four characters pass, and the
    // caller then refuses "st" as stray text.
    bool literal(const char *word) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0)
            return fail("not a JSON value");
        p += n;
        return true;
    }
    // Hands out an index rather than a pointer, since a later push_back may move the whole array.
    // -1 means the limit on values is reached.
    int add(JsonType type) {
        if (static_cast<int>(doc->values.size()) >= JSON_MAX_VALUES) return -1;
        doc->values.push_back(JsonValue{type, {}, -1, -1, 0, -1, {}});
        return static_cast<int>(doc->values.size()) - 1;
    }

    // The caller must have made sure that four characters are there. *out is written only when all
    // four are hex digits, of either case: "00e9" and "00E9" both give 0xE9.
    static bool hex4(const char *q, uint32_t *out) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) {
            const char c = q[i];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        *out = v;
        return true;
    }
    // Splits c into groups of six bits behind a lead byte that tells the length. 0x20AC takes the
    // three-byte branch: 0xE0 | 0x02, 0x80 | 0x02, 0x80 | 0x2C, which is E2 82 AC.
    static void append_utf8(std::string *s, uint32_t c) {
        if (c < 0x80)
            s->push_back(static_cast<char>(c));
        else if (c < 0x800) {
            s->push_back(static_cast<char>(0xC0 | c >> 6));
            s->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            s->push_back(static_cast<char>(0xE0 | c >> 12));
            s->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            s->push_back(static_cast<char>(0xF0 | c >> 18));
            s->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            s->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }

    // p at the opening quote.
    bool string(std::string *out) {
        p++;
        for (;;) {
            const char *run = p;
            // Where char is signed, the bytes of a multi-byte character are negative; without the
            // cast they would compare below 0x20 and be refused as control characters.
            while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
                p++;
            out->append(run, p);
            if (p == end) return fail("a string is not closed");
            if (*p == '"') {
                p++;
                return true;
            }
            if (*p != '\\') return fail("a control character inside a string");
            // A backslash may be the last character of the text; this test keeps p[1] inside it.
            if (end - p < 2) return fail("a string is not closed");
            const char c = p[1];
            p += 2;
            switch (c) {
            case '"':
                out->push_back('"');
                break;
            case '\\':
                out->push_back('\\');
                break;
            case '/':
                out->push_back('/');
                break;
            case 'b':
                out->push_back('\b');
                break;
            case 'f':
                out->push_back('\f');
                break;
            case 'n':
                out->push_back('\n');
                break;
            case 'r':
                out->push_back('\r');
                break;
            case 't':
                out->push_back('\t');
                break;
            case 'u': {
                uint32_t code;
                if (end - p < 4 || !hex4(p, &code)) return fail("a bad \\u escape in a string");
                p += 4;
                // A code point above 0xFFFF is written as two escapes, a high half and a low half:
                // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. When no low half
                // follows, p stays where it is, so whatever comes next is read on its own.
                if (code >= 0xD800 && code < 0xDC00) {
                    uint32_t low;
                    if (end - p >= 6 && p[0] == '\\' && p[1] == 'u' && hex4(p + 2, &low) &&
                        low >= 0xDC00 && low < 0xE000) {
                        p += 6;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else
                        code = 0xFFFD; // a lone surrogate
                } else if (code >= 0xDC00 && code < 0xE000)
                    code = 0xFFFD;
                append_utf8(out, code);
                break;
            }
            default:
                return fail("a bad escape in a string");
            }
        }
    }

    // Checks the grammar and keeps the characters as written, so no range or precision is lost
    // here. A leading zero ends the integer part: "012" stores "0" and leaves "12" for the caller
    // to refuse.
    bool number(int index) {
        const char *begin = p;
        if (p != end && *p == '-') p++;
        if (p == end || *p < '0' || *p > '9') return fail("not a JSON value");
        if (*p == '0')
            p++;
        else
            while (p != end && *p >= '0' && *p <= '9') p++;
        if (p != end && *p == '.') {
            p++;
            if (p == end || *p < '0' || *p > '9') return fail("a number has no digits after '.'");
            while (p != end && *p >= '0' && *p <= '9') p++;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            p++;
            if (p != end && (*p == '+' || *p == '-')) p++;
            if (p == end || *p < '0' || *p > '9') return fail("a number has no exponent digits");
            while (p != end && *p >= '0' && *p <= '9') p++;
        }
        doc->values[index].text.assign(begin, p);
        return true;
    }

    // Parses one value into a new entry; its index goes to *out.
    bool value(int depth, int *out) {
        skip_blanks();
        if (p == end) return fail("the text ends where a value should be");
        // Bounds the recursion between value and members. The root has depth 0 and scalars count
        // too, so a number inside 65 nested arrays has depth 65 and is refused.
        if (depth > JSON_MAX_DEPTH) return fail("arrays and objects nested too deep");
        JsonType type;
        switch (*p) {
        case '{':
            type = JSON_OBJECT;
            break;
        case '[':
            type = JSON_ARRAY;
            break;
        case '"':
            type = JSON_STRING;
            break;
        case 't':
            type = JSON_TRUE;
            break;
        case 'f':
            type = JSON_FALSE;
            break;
        case 'n':
            type = JSON_NULL;
            break;
        // Whatever else stands here is tried as a number, and number refuses a stray character.
        default:
            type = JSON_NUMBER;
            break;
        }
        // The entry is added before its contents are read, so a parent precedes its members and
        // the root lands at index 0. Nested values may move the array, hence the access by index
        // from here on.
        const int index = add(type);
        if (index < 0) return fail("too many values");
        *out = index;
        switch (type) {
        case JSON_TRUE:
            return literal("true");
        case JSON_FALSE:
            return literal("false");
        case JSON_NULL:
            return literal("null");
        case JSON_NUMBER:
            return number(index);
        case JSON_STRING: {
            std::string s;
            if (!string(&s)) return false;
            doc->values[index].text = std::move(s);
            return true;
        }
        default:
            return members(depth, index, type == JSON_OBJECT);
        }
    }

    // Reads an array or an object from its opening bracket to just past the closing one; an object
    // differs only in the key before each member.
    bool members(int depth, int index, bool object) {
        const char close = object ? '}' : ']';
        p++;
        skip_blanks();
        if (p != end && *p == close) {
            p++;
            return true;
        }
        // The tail of the member chain, so that a new member is linked without a walk from the
        // first.
        int last = -1;
        for (;;) {
            std::string key;
            if (object) {
                skip_blanks();
                if (p == end || *p != '"') return fail("expected a string as an object key");
                if (!string(&key)) return false;
                skip_blanks();
                if (p == end || *p != ':') return fail("expected ':' after an object key");
                p++;
            }
            int member;
            if (!value(depth + 1, &member)) return false;
            // The member's entry exists only once value has returned, so its key waits in a local
            // until then. Repeated keys each keep their own entry.
            doc->values[member].key = std::move(key);
            if (last < 0)
                doc->values[index].first = member;
            else
                doc->values[last].next = member;
            last = member;
            doc->values[index].count++;
            skip_blanks();
            if (p == end)
                return fail(object ? "an object is not closed" : "an array is not closed");
            if (*p == close) {
                p++;
                return true;
            }
            if (*p != ',')
                return fail(object ? "expected ',' or '}' in an object"
                                   : "expected ',' or ']' in an array");
            // After a comma the loop insists on another member, so "[1,]" is refused.
            p++;
        }
    }
};

} // namespace

bool json_parse(const char *text, size_t size, JsonDocument *doc, std::string *error) {
    doc->values.clear();
    doc->sorted_members.clear();
    Parser parser{text, text + size, text, doc, error};
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) parser.p += 3;
    int root;
    if (!parser.value(0, &root)) return false;
    parser.skip_blanks();
    if (parser.p != parser.end) return parser.fail("text after the end of the document");
    for (size_t i = 0; i < doc->values.size(); i++) {
        JsonValue &object = doc->values[i];
        // With up to eight members sorted stays -1, which sends json_member down the plain walk.
        if (object.type != JSON_OBJECT || object.count <= 8) continue;
        std::vector<int> members;
        members.reserve(static_cast<size_t>(object.count));
        for (int m = object.first; m >= 0; m = doc->values[static_cast<size_t>(m)].next)
            members.push_back(m);
        // Equal keys must stay in document order: the binary search in json_member then lands on
        // the first of them, as the plain walk does.
        std::stable_sort(members.begin(), members.end(), [doc](int a, int b) {
            return doc->values[static_cast<size_t>(a)].key <
                   doc->values[static_cast<size_t>(b)].key;
        });
        object.sorted = static_cast<int>(doc->sorted_members.size());
        doc->sorted_members.push_back(std::move(members));
    }
    return true;
}

// object must be negative or a valid index. A negative one gives -1, so the result of a failed
// lookup can be passed straight in as the next object.
int json_member(const JsonDocument *doc, int object, const char *key) {
    if (object < 0 || doc->values[object].type != JSON_OBJECT) return -1;
    if (doc->values[object].sorted >= 0) {
        const std::vector<int> &members =
            doc->sorted_members[static_cast<size_t>(doc->values[object].sorted)];
        const auto at =
            std::lower_bound(members.begin(), members.end(), key, [doc](int m, const char *k) {
                return doc->values[static_cast<size_t>(m)].key < k;
            });
        // The bound is the first key not less than the one sought, which may be another key: "b"
        // among "a" and "c" lands on "c".
        return at != members.end() && doc->values[static_cast<size_t>(*at)].key == key ? *at : -1;
    }
    // The key's length once, so that most members are passed over by their length alone.
    const size_t length = std::strlen(key);
    for (int m = doc->values[object].first; m >= 0; m = doc->values[m].next) {
        const std::string &name = doc->values[m].key;
        if (name.size() == length && std::memcmp(name.data(), key, length) == 0) return m;
    }
    return -1;
}

} // namespace orrelin
