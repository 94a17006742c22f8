// The X11 screen's key table, keysym by keysym: no X server needed.

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "screen/keys.h"
#include "screen/x11_keys.h"

namespace {

// Each row gives a keysym and the code screen_x11_virtual_key must return for it. Covering another
// key means adding a row to the array of the matching test.
struct KeyCase {
    // Goes into the failure trace. The comparison prints the same expressions for every row, so
    // this text tells which one failed.
    const char *name;
    unsigned long keysym;
    int vk; // 0: not reported
};

// Checks the half-open range from begin up to, but not including, end. Taking pointers lets one
// helper serve arrays of different lengths; an empty range passes without checking anything.
void expect_codes(const KeyCase *begin, const KeyCase *end) {
    for (const KeyCase *c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        // An expectation, not an assertion: a wrong row is recorded and the rows after it still
        // run.
        EXPECT_EQ(screen_x11_virtual_key(c->keysym), c->vk);
    }
}

// Digits and letters are checked at both ends and once in between, by offset: m is twelve letters
// after a, so KEY_A + 12. XK_a (0x61) and XK_A (0x41) are different keysyms that must give one
// code.
TEST(X11Keys, LatinKeysymsGiveTheKeyOfTheirCharacter) {
    const KeyCase cases[] = {
        {"space", XK_space, KEY_SPACE},
        {"0", XK_0, KEY_0},
        {"5", XK_5, KEY_0 + 5},
        {"9", XK_9, KEY_0 + 9},
        {"a", XK_a, KEY_A},
        {"m", XK_m, KEY_A + 12},
        {"z", XK_z, KEY_A + 25},
        {"A", XK_A, KEY_A},
        {"Z", XK_Z, KEY_A + 25},
        {"semicolon", XK_semicolon, KEY_SEMICOLON},
        {"equal", XK_equal, KEY_EQUALS},
        {"comma", XK_comma, KEY_COMMA},
        {"minus", XK_minus, KEY_MINUS},
        {"period", XK_period, KEY_PERIOD},
        {"slash", XK_slash, KEY_SLASH},
        {"grave", XK_grave, KEY_GRAVE},
        {"bracketleft", XK_bracketleft, KEY_LEFT_BRACKET},
        {"backslash", XK_backslash, KEY_BACKSLASH},
        {"bracketright", XK_bracketright, KEY_RIGHT_BRACKET},
        {"apostrophe", XK_apostrophe, KEY_APOSTROPHE},
    };
    // The bounds come from the array itself, so a new row is checked without a count to update.
    expect_codes(std::begin(cases), std::end(cases));
}

// The F keys count up from KEY_F1, so F24 is KEY_F1 + 23. Some keysyms must meet in one code:
// ISO_Left_Tab, which X commonly gives for Shift+Tab, is KEY_TAB like Tab, and Begin is KEY_CLEAR
// like Clear. Pause and Break stay apart.
TEST(X11Keys, FunctionKeysymsGiveTheirKeys) {
    const KeyCase cases[] = {
        {"Escape", XK_Escape, KEY_ESCAPE},
        {"Left", XK_Left, KEY_LEFT},
        {"Up", XK_Up, KEY_UP},
        {"Right", XK_Right, KEY_RIGHT},
        {"Down", XK_Down, KEY_DOWN},
        {"BackSpace", XK_BackSpace, KEY_BACKSPACE},
        {"Tab", XK_Tab, KEY_TAB},
        {"ISO_Left_Tab", XK_ISO_Left_Tab, KEY_TAB},
        {"Clear", XK_Clear, KEY_CLEAR},
        {"Return", XK_Return, KEY_RETURN},
        {"Pause", XK_Pause, KEY_PAUSE},
        {"Break", XK_Break, KEY_CANCEL},
        {"Scroll_Lock", XK_Scroll_Lock, KEY_SCROLL_LOCK},
        {"Num_Lock", XK_Num_Lock, KEY_NUM_LOCK},
        {"Caps_Lock", XK_Caps_Lock, KEY_CAPS_LOCK},
        {"Home", XK_Home, KEY_HOME},
        {"End", XK_End, KEY_END},
        {"Prior", XK_Prior, KEY_PAGE_UP},
        {"Next", XK_Next, KEY_PAGE_DOWN},
        {"Begin", XK_Begin, KEY_CLEAR},
        {"Insert", XK_Insert, KEY_INSERT},
        {"Delete", XK_Delete, KEY_DELETE},
        {"Select", XK_Select, KEY_SELECT},
        {"Print", XK_Print, KEY_PRINT_SCREEN},
        {"Execute", XK_Execute, KEY_EXEC},
        {"Help", XK_Help, KEY_HELP},
        {"Menu", XK_Menu, KEY_APPLICATION},
        {"F1", XK_F1, KEY_F1},
        {"F12", XK_F12, KEY_F1 + 11},
        {"F13", XK_F13, KEY_F1 + 12},
        {"F24", XK_F24, KEY_F1 + 23},
        // Left and right modifiers share a code; the Windows keys keep their sides.
        {"Shift_L", XK_Shift_L, KEY_SHIFT},
        {"Shift_R", XK_Shift_R, KEY_SHIFT},
        {"Control_L", XK_Control_L, KEY_CONTROL},
        {"Control_R", XK_Control_R, KEY_CONTROL},
        {"Alt_L", XK_Alt_L, KEY_ALT},
        {"Alt_R", XK_Alt_R, KEY_ALT},
        {"Super_L", XK_Super_L, KEY_LEFT_WINDOWS},
        {"Super_R", XK_Super_R, KEY_RIGHT_WINDOWS},
    };
    expect_codes(std::begin(cases), std::end(cases));
}

// One keypad key gives different keysyms with Num Lock on and off, such as KP_9 and KP_Prior, so
// both sets are listed. Digits and operators have numpad codes, while Enter, Tab, the F keys and
// the editing keysyms share the codes used off the keypad.
TEST(X11Keys, KeypadGivesDigitsOperatorsAndTheEditingKeys) {
    const KeyCase cases[] = {
        {"KP_0", XK_KP_0, KEY_NUMPAD_0},
        {"KP_9", XK_KP_9, KEY_NUMPAD_0 + 9},
        {"KP_Multiply", XK_KP_Multiply, KEY_NUMPAD_MULTIPLY},
        {"KP_Add", XK_KP_Add, KEY_NUMPAD_ADD},
        {"KP_Separator", XK_KP_Separator, KEY_NUMPAD_SEPARATOR},
        {"KP_Subtract", XK_KP_Subtract, KEY_NUMPAD_SUBTRACT},
        {"KP_Decimal", XK_KP_Decimal, KEY_NUMPAD_DECIMAL},
        {"KP_Divide", XK_KP_Divide, KEY_NUMPAD_DIVIDE},
        {"KP_Enter", XK_KP_Enter, KEY_RETURN},
        {"KP_Tab", XK_KP_Tab, KEY_TAB},
        {"KP_F1", XK_KP_F1, KEY_F1},
        {"KP_F4", XK_KP_F4, KEY_F1 + 3},
        {"KP_Home", XK_KP_Home, KEY_HOME},
        {"KP_Left", XK_KP_Left, KEY_LEFT},
        {"KP_Up", XK_KP_Up, KEY_UP},
        {"KP_Right", XK_KP_Right, KEY_RIGHT},
        {"KP_Down", XK_KP_Down, KEY_DOWN},
        {"KP_Prior", XK_KP_Prior, KEY_PAGE_UP},
        {"KP_Next", XK_KP_Next, KEY_PAGE_DOWN},
        {"KP_End", XK_KP_End, KEY_END},
        {"KP_Begin", XK_KP_Begin, KEY_CLEAR},
        {"KP_Insert", XK_KP_Insert, KEY_INSERT},
        {"KP_Delete", XK_KP_Delete, KEY_DELETE},
    };
    expect_codes(std::begin(cases), std::end(cases));
}

// Keysyms without a key of their own, and values that only look like table entries.
TEST(X11Keys, OtherKeysymsAreNotReported) {
    // The last rows catch a lookup that keeps just part of the keysym. XK_Escape is 0xFF1B: 0x11B
    // shares its low byte, 0x1FF1B and 0x8000FF1B its low sixteen bits, and they must still give
    // 0. F25 directly follows F24, so it tests the end of that range.
    const KeyCase cases[] = {
        {"NoSymbol", 0, 0},
        {"exclam, whose value is the code of Page Up", XK_exclam, 0},
        {"at", XK_at, 0},
        {"asciitilde", XK_asciitilde, 0},
        {"nobreakspace", XK_nobreakspace, 0},
        {"udiaeresis", XK_udiaeresis, 0},
        {"EuroSign", XK_EuroSign, 0},
        {"Linefeed", XK_Linefeed, 0},
        {"KP_Space", XK_KP_Space, 0},
        {"KP_Equal", XK_KP_Equal, 0},
        {"Meta_L", XK_Meta_L, 0},
        {"Hyper_L", XK_Hyper_L, 0},
        {"F25", XK_F25, 0},
        {"Multi_key, in the entry ISO_Left_Tab's low byte would take", XK_Multi_key, 0},
        {"VoidSymbol", XK_VoidSymbol, 0},
        {"Escape's low byte above the Latin-1 range", 0x11B, 0},
        {"Escape's low bytes in another page", 0x1FF1B, 0},
        {"a Unicode keysym", 0x1000000 + 0x1B, 0},
        {"Escape with the top bit set", 0x8000FF1Bul, 0},
    };
    expect_codes(std::begin(cases), std::end(cases));
}

} // namespace
