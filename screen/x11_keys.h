#pragma once

// The X11 screen's key table: the Windows virtual-key code (screen/keys.h) that a key with the
// given X keysym reports. Pure, and built from the keysym constants alone, so it needs neither an
// X server nor the X library.

// The code for the keysym, or 0 when the key is not reported. Only the Latin-1 keysyms
// 0x0000-0x00FF, the function keysyms 0xFF00-0xFFFF and ISO_Left_Tab have codes.
int screen_x11_virtual_key(unsigned long keysym);
