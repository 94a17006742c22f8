#pragma once

// Why the last open of the Wayland screen returned -1, as the end of a sentence for the one line
// the program prints: no compositor answered, or the one that did lacks what a window needs.
extern const char *screen_wayland_refusal;
