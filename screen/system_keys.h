#pragma once

// The presses that Windows delivers as system keys (WM_SYSKEYDOWN), meant for the window's menu
// rather than the program: a key pressed while Alt is held, Alt itself, and F10. The Win32 window
// never enters them in screen_keys; the X11 and headless screens ask this function, so that the
// same presses leave the key table alone on every backend and Alt+Space, for one, is never Space.
// Releases are never held back: every backend clears a key on its release, so none stays down.

// Whether a press of the key with Windows virtual-key code vk (the bits above 0x1FF ignored, as
// screen_keys ignores them) is a system key, alt_held telling whether Alt was down at the press.
bool screen_system_key(int vk, bool alt_held);
