#pragma once

// The fill paths: the reference walk, the portable kernels and the AVX2 kernels.

namespace orrelin {

// How a device fills trapezoids. Every path gives the same frame, depth and sides' cur fields to
// the bit; they differ only in speed. FILL_REFERENCE is the ground truth the others are tested
// against: each row through trapezoid_edges_at, trapezoid_scanline and device_fill_scanline, no
// batching, no vectors. FILL_PORTABLE fills eight rows of a trapezoid together with kernels for
// the baseline instruction set; FILL_AVX2 does the same with AVX2 kernels, where the build has
// them and the processor runs them.
enum FillPath : int { FILL_REFERENCE = 0, FILL_PORTABLE = 1, FILL_AVX2 = 2 };

// Whether this build on this processor can fill by path.
bool fill_path_available(int path);

// "reference", "portable" or "avx2"; null for a value that is no path.
const char *fill_path_name(int path);

// The path named name (as fill_path_name gives it), or -1.
int fill_path_parse(const char *name);

// The path device_init gives every device: the one named by the environment variable
// ORRELIN_FILL when it is set to an available path, otherwise the fastest available. The
// variable is read once, at the first call; a value that names no available path is reported by
// one line on stderr then, and the fastest path is used.
int fill_path_default();

} // namespace orrelin
