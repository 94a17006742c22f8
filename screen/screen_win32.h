#pragma once

// The Win32 side of the screen: the handles behind the portable contract of screen/screen.h, for
// code that is itself Windows-only (the backend and its tests). Nothing else includes this header.

// Every call is the wide-character one, and the resource names (IDC_ARROW) must match them.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "screen/screen.h"

extern HWND screen_window;        // the window, or null
extern HDC screen_dc;             // memory context compatible with the window; holds the bitmap
extern HBITMAP screen_bitmap;     // the top-down 32-bit DIB section whose bits are screen_pixels
extern HGDIOBJ screen_old_bitmap; // what screen_dc held before the bitmap; put back on close

// The window procedure of the class "SCREEN3.1415926": WM_CLOSE sets screen_exit, WM_KEYDOWN sets
// and WM_KEYUP clears screen_keys[wparam & 0x1FF]; WM_SYSKEYUP clears it too and WM_KILLFOCUS
// clears every key, and those two, like every other message (WM_SYSKEYDOWN among them), go on to
// DefWindowProcW. WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP (the button captures the pointer
// while held), WM_CAPTURECHANGED and WM_MOUSEWHEEL move the pointer's state; WM_SIZE records the
// client size, which the pump then takes for a resizable window, and WM_GETMINMAXINFO lets such a
// window shrink to a client area of one pixel.
LRESULT CALLBACK screen_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
