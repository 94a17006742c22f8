#include "model/decimal.h"

#include <cstdint>
#include <cstring>

namespace orrelin {

namespace {

// Significant digits kept: a float's halfway cases need fewer than 120, so the digits after
// these only decide whether anything non-zero follows.
constexpr int kept_digits = 200;

// An unsigned integer of up to words * 32 bits, least significant word first. Sized for the
// largest operand: 200 digits (665 bits) times 10^47, shifted left by up to 200 bits.
struct Big {
    static constexpr int words = 48;
    uint32_t w[words] = {};
    int used = 0; // words in use; the top one is not zero

    void trim() {
        while (used > 0 && w[used - 1] == 0) used--;
    }
    void mul_small(uint32_t m, uint32_t add) {
        uint64_t carry = add;
        for (int i = 0; i < used; i++) {
            uint64_t v = uint64_t{w[i]} * m + carry;
            w[i] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
        if (carry) w[used++] = static_cast<uint32_t>(carry);
    }
    int bits() const {
        if (used == 0) return 0;
        int b = 32 * (used - 1);
        for (uint32_t top = w[used - 1]; top; top >>= 1) b++;
        return b;
    }
    void shift_left(int n) {
        if (used == 0 || n == 0) return;
        const int whole = n / 32, part = n % 32;
        for (int i = used - 1 + whole + 1; i >= 0; i--) {
            const int src = i - whole;
            uint32_t hi = src >= 0 && src < used ? w[src] : 0;
            uint32_t lo = src - 1 >= 0 && src - 1 < used ? w[src - 1] : 0;
            w[i] = part ? (hi << part | lo >> (32 - part)) : hi;
        }
        used += whole + 1;
        trim();
    }
    void shift_right_one() {
        for (int i = 0; i < used; i++) w[i] = w[i] >> 1 | (i + 1 < used ? w[i + 1] << 31 : 0);
        trim();
    }
    // this -= b; b <= this.
    void subtract(const Big &b) {
        int64_t borrow = 0;
        for (int i = 0; i < used; i++) {
            int64_t v = int64_t{w[i]} - (i < b.used ? int64_t{b.w[i]} : 0) - borrow;
            borrow = v < 0;
            w[i] = static_cast<uint32_t>(v + (borrow ? int64_t{1} << 32 : 0));
        }
        trim();
    }
};

int compare(const Big &a, const Big &b) {
    if (a.used != b.used) return a.used < b.used ? -1 : 1;
    for (int i = a.used - 1; i >= 0; i--)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

Big big_power_of_ten(int n) {
    Big b;
    b.w[0] = 1;
    b.used = 1;
    for (int i = 0; i < n; i++) b.mul_small(10, 0);
    return b;
}

float float_from_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool decimal_to_float(const char *begin, const char *end, float *out) {
    const char *p = begin;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // The significant digits, without leading zeros; value = digits * 10^exponent, the digits
    // past kept_digits folded into sticky.
    char digits[kept_digits];
    int count = 0;
    bool sticky = false;
    long long exponent = 0;
    int seen = 0; // digits on either side of the point
    for (; p != end && is_digit(*p); p++, seen++) {
        if (count == 0 && *p == '0') continue;
        if (count < kept_digits)
            digits[count++] = *p;
        else {
            exponent++;
            sticky |= *p != '0';
        }
    }
    if (p != end && *p == '.') {
        for (p++; p != end && is_digit(*p); p++, seen++) {
            if (count == 0 && *p == '0') {
                exponent--;
                continue;
            }
            if (count < kept_digits) {
                digits[count++] = *p;
                exponent--;
            } else
                sticky |= *p != '0';
        }
    }
    if (seen == 0) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        p++;
        bool exp_negative = false;
        if (p != end && (*p == '+' || *p == '-')) exp_negative = *p++ == '-';
        if (p == end || !is_digit(*p)) return false;
        long long e = 0;
        for (; p != end && is_digit(*p); p++)
            if (e < 100000000) e = e * 10 + (*p - '0');
        exponent += exp_negative ? -e : e;
    }
    if (p != end) return false;

    const uint32_t sign = negative ? 0x80000000u : 0;
    // 10^(magnitude - 1) <= value < 10^magnitude.
    const long long magnitude = count + exponent;
    if (count == 0 || magnitude < -46) { // below 1e-46, under half the smallest subnormal
        *out = float_from_bits(sign);
        return true;
    }
    if (magnitude > 39) { // at least 1e39
        *out = float_from_bits(sign | 0x7F800000u);
        return true;
    }

    // value = num / den exactly (sticky aside).
    Big num, den;
    num.used = 0;
    for (int i = 0; i < count; i++) {
        if (num.used == 0) {
            num.w[0] = static_cast<uint32_t>(digits[i] - '0');
            num.used = num.w[0] ? 1 : 0;
        } else
            num.mul_small(10, static_cast<uint32_t>(digits[i] - '0'));
    }
    den.w[0] = 1;
    den.used = 1;
    if (exponent >= 0)
        for (long long i = 0; i < exponent; i++) num.mul_small(10, 0);
    else
        den = big_power_of_ten(static_cast<int>(-exponent));

    // Scale by 2^shift so that 2^25 <= num / den < 2^26: q then holds the 24 bits of a normal
    // float and two more for rounding.
    int shift = 25 - (num.bits() - den.bits());
    if (shift > 0)
        num.shift_left(shift);
    else if (shift < 0)
        den.shift_left(-shift);
    Big top = den;
    top.shift_left(26);
    Big bottom = den;
    bottom.shift_left(25);
    while (compare(num, top) >= 0) { // too large: one step less
        shift--;
        den.shift_left(1);
        top.shift_left(1);
        bottom.shift_left(1);
    }
    while (compare(num, bottom) < 0) {
        shift++;
        num.shift_left(1);
    }
    // Long division for the 26 bits of q.
    uint32_t q = 0;
    Big d = den;
    d.shift_left(25);
    for (int bit = 25; bit >= 0; bit--) {
        if (compare(num, d) >= 0) {
            num.subtract(d);
            q |= 1u << bit;
        }
        d.shift_right_one();
    }
    sticky |= num.used != 0;

    // value = q * 2^-shift, so its binary exponent is 25 - shift.
    int e2 = 25 - shift;
    int keep = 24;                      // significant bits a normal float keeps
    if (e2 < -126) keep = e2 + 149 + 1; // a subnormal keeps the bits down to 2^-149
    if (keep < 0) {
        *out = float_from_bits(sign);
        return true;
    }
    const int drop = 26 - keep;
    uint32_t mantissa = drop >= 32 ? 0 : q >> drop;
    const uint32_t rest = drop >= 32 ? q : q & ((1u << drop) - 1);
    const uint32_t half = drop >= 33 ? 0 : (drop == 0 ? 0 : 1u << (drop - 1));
    if (drop > 0 && (rest > half || (rest == half && (sticky || (mantissa & 1))))) mantissa++;
    uint32_t bits;
    if (keep == 24 || e2 >= -126) {
        if (mantissa == 1u << 24) { // rounded up to the next power of two
            mantissa >>= 1;
            e2++;
        }
        if (e2 > 127) {
            *out = float_from_bits(sign | 0x7F800000u);
            return true;
        }
        bits = static_cast<uint32_t>(e2 + 127) << 23 | (mantissa & 0x7FFFFFu);
    } else {
        // Subnormal: the mantissa counts units of 2^-149; rounding up to 2^23 of them gives the
        // smallest normal float, which these bits already spell.
        bits = mantissa;
    }
    *out = float_from_bits(sign | bits);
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
