#pragma once

// The running sums of a batch of spans, walked one lane per row.

namespace orrelin {

// Pixels per chunk of a span. The running sums of one chunk of a batch of rows stay in the
// first-level cache between the walk that forms them and the pixels that read them.
constexpr int span_chunk = 64;

// Rows filled together: their sums are walked side by side, one vector lane per row.
constexpr int span_rows = 8;

// Walks many running sums side by side, one per lane: for i < n, out[k][i] = s[k], then
// s[k] += d[k]. Each add waits only for the one before it in its own lane, so the lanes' chains
// overlap and many rows cost about what one did. lanes and n are multiples of 4, n at most
// span_chunk; s ends after the n steps.
void span_sums_walk(float (*out)[span_chunk], int lanes, int n, float *s, const float *d);

} // namespace orrelin
