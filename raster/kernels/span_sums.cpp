// The running sums of many spans walked side by side, four lanes to an SSE2 vector.
#include "raster/kernels/span_sums.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define ORRELIN_SPAN_SUMS_SSE2 1
#endif

namespace orrelin {

void span_sums_walk(float (*out)[span_chunk], int lanes, int n, float *s, const float *d) {
#ifdef ORRELIN_SPAN_SUMS_SSE2
    // A vector holds four lanes; every add is the same single-precision add as the scalar one.
    // Four steps at a time are transposed, so each lane's values land side by side. The lanes'
    // groups are interleaved within each step so that their adds run in parallel.
    for (int i = 0; i < n; i += 4) {
        for (int k = 0; k < lanes; k += 4) {
            const __m128 step = _mm_loadu_ps(d + k);
            __m128 a = _mm_loadu_ps(s + k);
            __m128 b = _mm_add_ps(a, step);
            __m128 c = _mm_add_ps(b, step);
            __m128 e = _mm_add_ps(c, step);
            _mm_storeu_ps(s + k, _mm_add_ps(e, step));
            _MM_TRANSPOSE4_PS(a, b, c, e);
            _mm_storeu_ps(&out[k][i], a);
            _mm_storeu_ps(&out[k + 1][i], b);
            _mm_storeu_ps(&out[k + 2][i], c);
            _mm_storeu_ps(&out[k + 3][i], e);
        }
    }
#else
    for (int i = 0; i < n; i++) {
        for (int k = 0; k < lanes; k++) {
            out[k][i] = s[k];
            s[k] += d[k];
        }
    }
#endif
}

} // namespace orrelin
