// The web screen's key table, from the browser's KeyboardEvent.code: no browser needed.

#include <gtest/gtest.h>

#include "screen/keys.h"
#include "screen/web_keys.h"

namespace {

struct KeyCase {
    const char *code;
    int vk; // 0: not reported
};

TEST(WebKeys, CodesGiveTheKeysTheOtherScreensReport) {
    const KeyCase cases[] = {
        // The demo's keys.
        {"Escape", KEY_ESCAPE},
        {"Space", KEY_SPACE},
        {"ArrowLeft", KEY_LEFT},
        {"ArrowUp", KEY_UP},
        {"ArrowRight", KEY_RIGHT},
        {"ArrowDown", KEY_DOWN},
        // Patterns, at their ends.
        {"KeyA", KEY_A},
        {"KeyZ", KEY_A + 25},
        {"Digit0", KEY_0},
        {"Digit9", KEY_0 + 9},
        {"Numpad0", KEY_NUMPAD_0},
        {"Numpad9", KEY_NUMPAD_0 + 9},
        {"F1", KEY_F1},
        {"F10", KEY_F1 + 9},
        {"F24", KEY_F1 + 23},
        // Both keys of a pair give one code; the keypad's Enter is Enter.
        {"ShiftRight", KEY_SHIFT},
        {"ControlLeft", KEY_CONTROL},
        {"AltRight", KEY_ALT},
        {"NumpadEnter", KEY_RETURN},
        {"Backquote", KEY_GRAVE},
        {"Quote", KEY_APOSTROPHE},
        {"NumpadDivide", KEY_NUMPAD_DIVIDE},
        {"ContextMenu", KEY_APPLICATION},
        {"OSLeft", KEY_LEFT_WINDOWS},
    };
    for (const KeyCase &c : cases) EXPECT_EQ(screen_web_virtual_key(c.code), c.vk) << c.code;
}

TEST(WebKeys, OtherCodesReportNothing) {
    const char *codes[] = {"",       "Unidentified", "arrowleft", "Key",     "Keya",    "KeyAB",
                           "Key1",   "Digit",        "Digit10",   "DigitA",  "F0",      "F25",
                           "F01",    "F1a",          "F100",      "Numpad10", "Numpad-1", "Fn",
                           "Escape ", "AudioVolumeUp", "Lang1",   "IntlRo"};
    for (const char *code : codes) EXPECT_EQ(screen_web_virtual_key(code), 0) << '"' << code << '"';
    EXPECT_EQ(screen_web_virtual_key(nullptr), 0);
}

} // namespace
