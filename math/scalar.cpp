/*
 * Interpolates linearly between two floats; t outside 0..1 extrapolates, without clamping.
 */
#include "math/scalar.h"

#include "math/convert.h"

namespace orrelin {

float lerp(float a, float b, float t) {
    return (b - a) * t + a;
}

} // namespace orrelin
