#pragma once

// 6. Spans: the columns left of the device passed over without a pixel, as the walk steps them.

#include <cstring>

namespace orrelin {

// Inlined into every span's set-up, whose common case, a span that starts on the device, is then
// one compare.
#if defined(__GNUC__) || defined(__clang__)
#define ORRELIN_INLINE inline __attribute__((always_inline))
#else
#define ORRELIN_INLINE inline
#endif

// Steps a span's running values across the columns left of the device (x < 0) without touching
// a pixel, one add(values, step) per column, as the pixel loop steps them. Once a step leaves
// every bit of the values unchanged, every later step does too, so the rest of the hidden columns
// are passed at once: the result is the same as stepping one by one. Values is a record of floats
// without padding; x and count end at the first visible column and the pixels left from there.
// same(a, b) tells whether a and b hold the same bits (by default, their bytes compared).
template <typename Values, typename Add, typename Same>
ORRELIN_INLINE void span_skip_hidden(Values *values, const Values *step, int *x, int *count,
                                     Add add, Same same) {
    while (*count > 0 && *x < 0) {
        const Values before = *values;
        add(values, step);
        (*x)++;
        (*count)--;
        if (same(before, *values)) {
            const int n = *count < -*x ? *count : -*x;
            *x += n;
            *count -= n;
        }
    }
}

template <typename Values, typename Add>
ORRELIN_INLINE void span_skip_hidden(Values *values, const Values *step, int *x, int *count,
                                     Add add) {
    span_skip_hidden(values, step, x, count, add, [](const Values &a, const Values &b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    });
}

} // namespace orrelin
