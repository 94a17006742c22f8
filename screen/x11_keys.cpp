// Windows virtual-key codes by X keysym, in a table the compiler fills.

#include "screen/x11_keys.h"

#include <X11/keysym.h>

#include <array>

#include "screen/keys.h"

namespace {

// Entries 0-255 hold the Latin-1 keysyms 0x0000-0x00FF, entries 256-511 the function keysyms
// 0xFF00-0xFFFF. 0 means the key is not reported.
constexpr std::array<unsigned char, 512> key_table = [] {
    std::array<unsigned char, 512> t{};
    // A keysym outside its page would land on another key's entry: the build stops instead.
    auto latin = [&t](unsigned keysym, int vk) {
        if (keysym > 0xFF) throw "not a Latin-1 keysym";
        t[keysym] = static_cast<unsigned char>(vk);
    };
    auto fn = [&t](unsigned keysym, int vk) {
        if ((keysym & ~0xFFu) != 0xFF00) throw "not a function keysym";
        t[256 + (keysym & 0xFF)] = static_cast<unsigned char>(vk);
    };
    latin(XK_space, KEY_SPACE);
    for (unsigned k = XK_0; k <= XK_9; ++k) latin(k, KEY_0 + static_cast<int>(k - XK_0));
    // A code names the key, not the character: both cases of a letter give the same one.
    for (unsigned k = XK_a; k <= XK_z; ++k) latin(k, KEY_A + static_cast<int>(k - XK_a));
    for (unsigned k = XK_A; k <= XK_Z; ++k) latin(k, KEY_A + static_cast<int>(k - XK_A));
    latin(XK_semicolon, KEY_SEMICOLON);
    latin(XK_equal, KEY_EQUALS);
    latin(XK_comma, KEY_COMMA);
    latin(XK_minus, KEY_MINUS);
    latin(XK_period, KEY_PERIOD);
    latin(XK_slash, KEY_SLASH);
    latin(XK_grave, KEY_GRAVE);
    latin(XK_bracketleft, KEY_LEFT_BRACKET);
    latin(XK_backslash, KEY_BACKSLASH);
    latin(XK_bracketright, KEY_RIGHT_BRACKET);
    latin(XK_apostrophe, KEY_APOSTROPHE);

    fn(XK_BackSpace, KEY_BACKSPACE);
    fn(XK_Tab, KEY_TAB);
    fn(XK_Clear, KEY_CLEAR);
    fn(XK_Return, KEY_RETURN);
    fn(XK_Pause, KEY_PAUSE);
    fn(XK_Scroll_Lock, KEY_SCROLL_LOCK);
    fn(XK_Escape, KEY_ESCAPE);
    fn(XK_Home, KEY_HOME);
    fn(XK_Left, KEY_LEFT);
    fn(XK_Up, KEY_UP);
    fn(XK_Right, KEY_RIGHT);
    fn(XK_Down, KEY_DOWN);
    fn(XK_Prior, KEY_PAGE_UP);
    fn(XK_Next, KEY_PAGE_DOWN);
    fn(XK_End, KEY_END);
    fn(XK_Begin, KEY_CLEAR);
    fn(XK_Select, KEY_SELECT);
    fn(XK_Print, KEY_PRINT_SCREEN);
    fn(XK_Execute, KEY_EXEC);
    fn(XK_Insert, KEY_INSERT);
    fn(XK_Menu, KEY_APPLICATION);
    fn(XK_Help, KEY_HELP);
    fn(XK_Break, KEY_CANCEL);
    fn(XK_Num_Lock, KEY_NUM_LOCK);

    // The keypad. Without Num Lock its digits give the editing keysyms, which report as the
    // editing keys; with it they give the digits 0-9 below.
    fn(XK_KP_Tab, KEY_TAB);
    fn(XK_KP_Enter, KEY_RETURN);
    fn(XK_KP_Home, KEY_HOME);
    fn(XK_KP_Left, KEY_LEFT);
    fn(XK_KP_Up, KEY_UP);
    fn(XK_KP_Right, KEY_RIGHT);
    fn(XK_KP_Down, KEY_DOWN);
    fn(XK_KP_Prior, KEY_PAGE_UP);
    fn(XK_KP_Next, KEY_PAGE_DOWN);
    fn(XK_KP_End, KEY_END);
    fn(XK_KP_Begin, KEY_CLEAR);
    fn(XK_KP_Insert, KEY_INSERT);
    fn(XK_KP_Delete, KEY_DELETE);
    fn(XK_KP_Multiply, KEY_NUMPAD_MULTIPLY);
    fn(XK_KP_Add, KEY_NUMPAD_ADD);
    fn(XK_KP_Separator, KEY_NUMPAD_SEPARATOR);
    fn(XK_KP_Subtract, KEY_NUMPAD_SUBTRACT);
    fn(XK_KP_Decimal, KEY_NUMPAD_DECIMAL);
    fn(XK_KP_Divide, KEY_NUMPAD_DIVIDE);
    for (unsigned k = XK_KP_0; k <= XK_KP_9; ++k)
        fn(k, KEY_NUMPAD_0 + static_cast<int>(k - XK_KP_0));
    for (unsigned k = XK_KP_F1; k <= XK_KP_F4; ++k) fn(k, KEY_F1 + static_cast<int>(k - XK_KP_F1));
    for (unsigned k = XK_F1; k <= XK_F24; ++k) fn(k, KEY_F1 + static_cast<int>(k - XK_F1));

    fn(XK_Shift_L, KEY_SHIFT);
    fn(XK_Shift_R, KEY_SHIFT);
    fn(XK_Control_L, KEY_CONTROL);
    fn(XK_Control_R, KEY_CONTROL);
    fn(XK_Alt_L, KEY_ALT);
    fn(XK_Alt_R, KEY_ALT);
    fn(XK_Caps_Lock, KEY_CAPS_LOCK);
    fn(XK_Super_L, KEY_LEFT_WINDOWS);
    fn(XK_Super_R, KEY_RIGHT_WINDOWS);
    fn(XK_Delete, KEY_DELETE);
    return t;
}();

} // namespace

int screen_x11_virtual_key(unsigned long keysym) {
    if (keysym < 0x100) return key_table[keysym];
    if ((keysym & ~0xFFul) == 0xFF00) return key_table[256 + (keysym & 0xFF)];
    // The one key reported from another page: Shift+Tab on many layouts, 0xFE20.
    if (keysym == XK_ISO_Left_Tab) return KEY_TAB;
    return 0;
}
