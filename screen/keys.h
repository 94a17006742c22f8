#pragma once

// The Windows virtual-key codes that index screen_keys; every backend reports keys by these codes.
// The demo reads the first six; the rest are the other keys the X11 backend reports. A range is
// named by its first key: KEY_0 + n is the digit n, KEY_A + n the n-th letter after A, KEY_F1 + n
// the function key F(n + 1), up to F24. Names follow the key, not the Windows constant, where
// those differ (KEY_CANCEL and KEY_EXEC avoid the KEY_BREAK and KEY_EXECUTE macros of the Windows
// headers).
enum : int {
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,

    KEY_CANCEL = 0x03, // Break
    KEY_BACKSPACE = 0x08,
    KEY_TAB = 0x09,
    KEY_CLEAR = 0x0C, // also the keypad's 5 without Num Lock
    KEY_RETURN = 0x0D,
    KEY_SHIFT = 0x10,
    KEY_CONTROL = 0x11,
    KEY_ALT = 0x12, // VK_MENU
    KEY_PAUSE = 0x13,
    KEY_CAPS_LOCK = 0x14,
    KEY_PAGE_UP = 0x21,   // VK_PRIOR
    KEY_PAGE_DOWN = 0x22, // VK_NEXT
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_SELECT = 0x29,
    KEY_EXEC = 0x2B,         // VK_EXECUTE
    KEY_PRINT_SCREEN = 0x2C, // VK_SNAPSHOT
    KEY_INSERT = 0x2D,
    KEY_DELETE = 0x2E,
    KEY_HELP = 0x2F,
    KEY_0 = 0x30,
    KEY_A = 0x41,
    KEY_LEFT_WINDOWS = 0x5B,
    KEY_RIGHT_WINDOWS = 0x5C,
    KEY_APPLICATION = 0x5D, // VK_APPS, the context-menu key
    KEY_NUMPAD_0 = 0x60,
    KEY_NUMPAD_MULTIPLY = 0x6A,
    KEY_NUMPAD_ADD = 0x6B,
    KEY_NUMPAD_SEPARATOR = 0x6C,
    KEY_NUMPAD_SUBTRACT = 0x6D,
    KEY_NUMPAD_DECIMAL = 0x6E,
    KEY_NUMPAD_DIVIDE = 0x6F,
    KEY_F1 = 0x70,
    KEY_NUM_LOCK = 0x90,
    KEY_SCROLL_LOCK = 0x91,

    // The punctuation keys, by their character on a US layout.
    KEY_SEMICOLON = 0xBA,     // VK_OEM_1
    KEY_EQUALS = 0xBB,        // VK_OEM_PLUS
    KEY_COMMA = 0xBC,         // VK_OEM_COMMA
    KEY_MINUS = 0xBD,         // VK_OEM_MINUS
    KEY_PERIOD = 0xBE,        // VK_OEM_PERIOD
    KEY_SLASH = 0xBF,         // VK_OEM_2
    KEY_GRAVE = 0xC0,         // VK_OEM_3
    KEY_LEFT_BRACKET = 0xDB,  // VK_OEM_4
    KEY_BACKSLASH = 0xDC,     // VK_OEM_5
    KEY_RIGHT_BRACKET = 0xDD, // VK_OEM_6
    KEY_APOSTROPHE = 0xDE     // VK_OEM_7
};
