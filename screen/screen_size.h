#pragma once

// The window sizes every backend opens: width and height each from 1 to screen_size_max, and
// pixel memory of 4 x width x height bytes that an int can count, as screen_pitch and the
// bitmap's byte size are ints. screen_open refuses any other size with -3.

// The largest width or height: X sizes are 16-bit, and X clients take them as signed.
constexpr int screen_size_max = 32767;

// Whether a window of width x height pixels can be opened at all.
bool screen_size_fits(int width, int height);
