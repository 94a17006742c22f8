// The model files' numbers: decimal text to a float through fast_float, and to a ranged integer.
#include "model/decimal.h"

#include <cstdint>
#include <system_error>

// fast_float's templates and tables are compiled into this library, weak and mergeable with
// their namesakes; in namespace orrelin::fast_float they cannot meet another copy of fast_float,
// of another version, that a program linking the library may have.
#define fast_float orrelin::fast_float
#include "fast_float.h"
#undef fast_float

namespace orrelin {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool decimal_to_float(const char *begin, const char *end, float *out) {
    // The sign is read here: fast_float takes no '+', and the digit or point that must follow it
    // keeps fast_float's "inf", "infinity" and "nan" out.
    const char *p = begin;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '+' || *p == '-')) p++;
    if (p == end || !(is_digit(*p) || *p == '.')) return false;
    // fast_float rounds by integer arithmetic but for one float step, an exact integer times or
    // over an exact power of ten: one IEEE operation, correctly rounded everywhere. Versions
    // after Debian 12's report a result beyond the float range as out of range, with its
    // infinity or zero in the value all the same.
    float value;
    const fast_float::from_chars_result read = fast_float::from_chars(p, end, value);
    if ((read.ec != std::errc() && read.ec != std::errc::result_out_of_range) || read.ptr != end)
        return false;
    *out = negative ? -value : value;
    return true;
}

bool decimal_to_int(const char *begin, const char *end, long long min, long long max,
                    long long *out) {
    const char *p = begin;
    bool negative = false;
    if (p != end && *p == '-') {
        negative = true;
        p++;
    }
    if (p == end) return false;
    long long v = 0;
    for (; p != end; p++) {
        if (!is_digit(*p)) return false;
        v = v * 10 + (*p - '0');
        if (v > (int64_t{1} << 53)) return false;
    }
    if (negative) v = -v;
    if (v < min || v > max) return false;
    *out = v;
    return true;
}

} // namespace orrelin
