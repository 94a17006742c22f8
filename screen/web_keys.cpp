// Browser key codes to virtual-key codes, for the same keys the X11 table reports.

#include "screen/web_keys.h"

#include <array>
#include <cstring>
#include <string_view>

#include "screen/keys.h"

namespace {

struct NamedKey {
    std::string_view code;
    int vk;
};

// The keys with names of their own; letters, digits, the keypad's digits and the function keys
// follow a pattern and are read below.
constexpr std::array<NamedKey, 55> named_keys = {{
    {"Escape", KEY_ESCAPE},
    {"Space", KEY_SPACE},
    {"ArrowLeft", KEY_LEFT},
    {"ArrowUp", KEY_UP},
    {"ArrowRight", KEY_RIGHT},
    {"ArrowDown", KEY_DOWN},
    {"Backspace", KEY_BACKSPACE},
    {"Tab", KEY_TAB},
    {"Enter", KEY_RETURN},
    {"NumpadEnter", KEY_RETURN},
    // Both Shift, Control and Alt keys give the one code, as on X11.
    {"ShiftLeft", KEY_SHIFT},
    {"ShiftRight", KEY_SHIFT},
    {"ControlLeft", KEY_CONTROL},
    {"ControlRight", KEY_CONTROL},
    {"AltLeft", KEY_ALT},
    {"AltRight", KEY_ALT},
    {"Pause", KEY_PAUSE},
    {"CapsLock", KEY_CAPS_LOCK},
    {"PageUp", KEY_PAGE_UP},
    {"PageDown", KEY_PAGE_DOWN},
    {"End", KEY_END},
    {"Home", KEY_HOME},
    {"Select", KEY_SELECT},
    {"PrintScreen", KEY_PRINT_SCREEN},
    {"Insert", KEY_INSERT},
    {"Delete", KEY_DELETE},
    {"Help", KEY_HELP},
    {"MetaLeft", KEY_LEFT_WINDOWS},
    {"MetaRight", KEY_RIGHT_WINDOWS},
    {"ContextMenu", KEY_APPLICATION},
    {"NumLock", KEY_NUM_LOCK},
    {"ScrollLock", KEY_SCROLL_LOCK},
    {"NumpadMultiply", KEY_NUMPAD_MULTIPLY},
    {"NumpadAdd", KEY_NUMPAD_ADD},
    {"NumpadComma", KEY_NUMPAD_SEPARATOR},
    {"NumpadSubtract", KEY_NUMPAD_SUBTRACT},
    {"NumpadDecimal", KEY_NUMPAD_DECIMAL},
    {"NumpadDivide", KEY_NUMPAD_DIVIDE},
    {"Semicolon", KEY_SEMICOLON},
    {"Equal", KEY_EQUALS},
    {"Comma", KEY_COMMA},
    {"Minus", KEY_MINUS},
    {"Period", KEY_PERIOD},
    {"Slash", KEY_SLASH},
    {"Backquote", KEY_GRAVE},
    {"BracketLeft", KEY_LEFT_BRACKET},
    {"Backslash", KEY_BACKSLASH},
    {"BracketRight", KEY_RIGHT_BRACKET},
    {"Quote", KEY_APOSTROPHE},
    // Older browsers' names for keys above.
    {"OSLeft", KEY_LEFT_WINDOWS},
    {"OSRight", KEY_RIGHT_WINDOWS},
    {"Apps", KEY_APPLICATION},
    {"Cancel", KEY_CANCEL},
    {"Clear", KEY_CLEAR},
    {"NumpadClear", KEY_CLEAR},
}};

// The number n that text holds after prefix, when it is one from 0 to limit; otherwise -1.
int number_after(std::string_view text, std::string_view prefix, int limit) {
    if (text.size() <= prefix.size() || text.size() > prefix.size() + 2) return -1;
    if (text.substr(0, prefix.size()) != prefix) return -1;
    std::string_view digits = text.substr(prefix.size());
    if (digits.size() == 2 && digits[0] == '0') return -1;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= limit ? n : -1;
}

} // namespace

int screen_web_virtual_key(const char *code) {
    if (code == nullptr) return 0;
    const std::string_view text(code, std::strlen(code));
    for (const NamedKey &key : named_keys)
        if (key.code == text) return key.vk;
    // KeyA to KeyZ, Digit0 to Digit9, Numpad0 to Numpad9, F1 to F24.
    if (text.size() == 4 && text.substr(0, 3) == "Key" && text[3] >= 'A' && text[3] <= 'Z')
        return KEY_A + (text[3] - 'A');
    if (const int n = number_after(text, "Digit", 9); n >= 0) return KEY_0 + n;
    if (const int n = number_after(text, "Numpad", 9); n >= 0) return KEY_NUMPAD_0 + n;
    if (const int n = number_after(text, "F", 24); n >= 1) return KEY_F1 + n - 1;
    return 0;
}
