#pragma once

namespace orrelin {

// lo if x < lo; otherwise hi if x > hi; otherwise x. The lower bound is tested first, so with
// lo > hi the result is lo for x < lo and hi for every other x.
inline int clamp_int(int x, int lo, int hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

// (b - a) * t + a, in that order (never a * (1 - t) + b * t). Compiled in the library, under its
// float rules, so a caller's own flags cannot fuse the multiply and the add.
float lerp(float a, float b, float t);

} // namespace orrelin
