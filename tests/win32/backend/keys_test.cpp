// The key names of screen/keys.h are the Windows virtual-key codes: checked by the compiler
// against the Windows headers' own constants, so a wrong value cannot build.

#include "screen/screen_win32.h"

#include "screen/keys.h"

static_assert(KEY_ESCAPE == VK_ESCAPE);
static_assert(KEY_SPACE == VK_SPACE);
static_assert(KEY_LEFT == VK_LEFT);
static_assert(KEY_UP == VK_UP);
static_assert(KEY_RIGHT == VK_RIGHT);
static_assert(KEY_DOWN == VK_DOWN);

// Windows sends this code for Ctrl+Break, not for a key of its own.
static_assert(KEY_CANCEL == VK_CANCEL);
static_assert(KEY_BACKSPACE == VK_BACK);
static_assert(KEY_TAB == VK_TAB);
static_assert(KEY_CLEAR == VK_CLEAR);
static_assert(KEY_RETURN == VK_RETURN);
// Key messages carry this one code for both Shift keys, and likewise one for both Ctrl and both
// Alt keys; left and right are not told apart here.
static_assert(KEY_SHIFT == VK_SHIFT);
static_assert(KEY_CONTROL == VK_CONTROL);
static_assert(KEY_ALT == VK_MENU);
static_assert(KEY_PAUSE == VK_PAUSE);
static_assert(KEY_CAPS_LOCK == VK_CAPITAL);
static_assert(KEY_PAGE_UP == VK_PRIOR);
static_assert(KEY_PAGE_DOWN == VK_NEXT);
static_assert(KEY_END == VK_END);
static_assert(KEY_HOME == VK_HOME);
static_assert(KEY_SELECT == VK_SELECT);
static_assert(KEY_EXEC == VK_EXECUTE);
static_assert(KEY_PRINT_SCREEN == VK_SNAPSHOT);
static_assert(KEY_INSERT == VK_INSERT);
static_assert(KEY_DELETE == VK_DELETE);
static_assert(KEY_HELP == VK_HELP);
// The Windows headers name no constants for digits and letters: their codes are the ASCII
// characters. Checking both ends lets callers add an offset, so KEY_A + 10 is 'K'.
static_assert(KEY_0 == '0' && KEY_0 + 9 == '9');
static_assert(KEY_A == 'A' && KEY_A + 25 == 'Z');
static_assert(KEY_LEFT_WINDOWS == VK_LWIN);
static_assert(KEY_RIGHT_WINDOWS == VK_RWIN);
static_assert(KEY_APPLICATION == VK_APPS);
// Unlike the top-row digits, these codes arrive only while Num Lock is on.
static_assert(KEY_NUMPAD_0 == VK_NUMPAD0 && KEY_NUMPAD_0 + 9 == VK_NUMPAD9);
static_assert(KEY_NUMPAD_MULTIPLY == VK_MULTIPLY);
static_assert(KEY_NUMPAD_ADD == VK_ADD);
static_assert(KEY_NUMPAD_SEPARATOR == VK_SEPARATOR);
static_assert(KEY_NUMPAD_SUBTRACT == VK_SUBTRACT);
static_assert(KEY_NUMPAD_DECIMAL == VK_DECIMAL);
static_assert(KEY_NUMPAD_DIVIDE == VK_DIVIDE);
// The run has no gaps: 0x70 + 11 is 0x7B for F12, and 0x70 + 23 is 0x87 for F24.
static_assert(KEY_F1 == VK_F1 && KEY_F1 + 11 == VK_F12 && KEY_F1 + 23 == VK_F24);
static_assert(KEY_NUM_LOCK == VK_NUMLOCK);
static_assert(KEY_SCROLL_LOCK == VK_SCROLL);
// The numbered OEM codes depend on the keyboard layout; these names fit the US one.
static_assert(KEY_SEMICOLON == VK_OEM_1);
// Windows names this key by its shifted character, plus.
static_assert(KEY_EQUALS == VK_OEM_PLUS);
static_assert(KEY_COMMA == VK_OEM_COMMA);
static_assert(KEY_MINUS == VK_OEM_MINUS);
static_assert(KEY_PERIOD == VK_OEM_PERIOD);
static_assert(KEY_SLASH == VK_OEM_2);
static_assert(KEY_GRAVE == VK_OEM_3);
static_assert(KEY_LEFT_BRACKET == VK_OEM_4);
static_assert(KEY_BACKSLASH == VK_OEM_5);
static_assert(KEY_RIGHT_BRACKET == VK_OEM_6);
static_assert(KEY_APOSTROPHE == VK_OEM_7);
