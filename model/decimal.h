#pragma once

#include <cstddef>

namespace orrelin {

// Reads a decimal number, [+-]digits[.digits][(e|E)[+-]digits] (digits on at least one side of
// the point), from the whole of begin..end and rounds it to the nearest float, ties to even, with
// fast_float: the same bits on every processor, compiler and C library, in any locale, as the C
// library's correctly rounded strtof. Values beyond the float range give an infinity, values
// below half the smallest subnormal a zero of the number's sign. Returns false, leaving *out
// alone, for anything else ("nan", "inf", hexadecimal, blanks, an empty text).
bool decimal_to_float(const char *begin, const char *end, float *out);

// Reads a whole decimal integer, [-]digits, from begin..end. Returns false when it is not one or
// lies outside min..max.
bool decimal_to_int(const char *begin, const char *end, long long min, long long max,
                    long long *out);

} // namespace orrelin
