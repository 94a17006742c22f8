#pragma once

// One line on stderr naming the window system an open chose, when ORRELIN_VERBOSE=1 asks for it:
// a quiet start stays quiet, and a user who wonders which one the Linux build picked can ask.
void screen_report_backend(const char *name);
