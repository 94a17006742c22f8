#pragma once

#include <cfloat>
#include <cstdint>

namespace orrelin {

// Every float operation must round to single precision; a target that evaluates float
// expressions in wider registers would give other frames.
static_assert(FLT_EVAL_METHOD == 0, "float expressions must be evaluated in single precision");

// Truncation toward zero, defined for every float: NaN gives 0 and values beyond the int range
// saturate at INT32_MIN or INT32_MAX. Every in-range value converts as a plain cast does.
inline int32_t trunc_to_int(float f) {
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f >= -2147483648.0f) return static_cast<int32_t>(f);
    return f < 0.0f ? INT32_MIN : 0; // below the range, or NaN
}

// Narrows a 64-bit integer to the int range by saturation.
inline int32_t saturate_to_int(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

} // namespace orrelin
