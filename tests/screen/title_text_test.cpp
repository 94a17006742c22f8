// The title's X encodings: decoding wchar_t and UTF-16 text, and UTF-8 and Latin-1 out of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/title_text.h"

namespace {

// "U+0041 U+00FC": a trace that names the characters.
std::string code_points(const std::u32string &text) {
    std::string out;
    for (char32_t c : text) {
        char name[16];
        std::snprintf(name, sizeof name, "%sU+%04X", out.empty() ? "" : " ",
                      static_cast<unsigned>(c));
        out += name;
    }
    return out;
}

// Titles as written in the program: the same characters on every wchar_t width.
TEST(TitleText, WideLiteralsReadAsTheirCharacters) {
    const struct {
        const wchar_t *title;
        std::u32string characters;
    } cases[] = {
        {L"Orrelin v1.0", U"Orrelin v1.0"},
        {L"", U""},
        {nullptr, U""},
        {L"\u00fc\u20ac", U"\u00fc\u20ac"},
        {L"\U0001F600!", U"\U0001F600!"}, // a surrogate pair where wchar_t has 16 bits
        {L"\U00010000\U0010FFFF", U"\U00010000\U0010FFFF"},
        {L"a\0b", U"a"}, // up to the first 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(code_points(c.characters));
        EXPECT_EQ(screen_title_characters(c.title), c.characters);
    }
}

// Units that are no character read as U+FFFD, one for each unit, and take nothing after them.
TEST(TitleText, Utf16PairsAndLoneSurrogates) {
    const struct {
        const char *what;
        std::vector<char16_t> units;
        std::u32string characters;
    } cases[] = {
        {"pair", {0xD83D, 0xDE00}, U"\U0001F600"},
        {"first pair", {0xD800, 0xDC00}, U"\U00010000"},
        {"last pair", {0xDBFF, 0xDFFF}, U"\U0010FFFF"},
        {"high at the end", {'a', 0xD83D}, U"a\uFFFD"},
        {"high before a letter", {0xD83D, 'b'}, U"\uFFFDb"},
        {"low alone", {0xDE00, 'b'}, U"\uFFFDb"},
        {"reversed pair", {0xDE00, 0xD83D}, U"\uFFFD\uFFFD"},
        {"high, then a pair", {0xD83D, 0xD83D, 0xDE00}, U"\uFFFD\U0001F600"},
        {"around the surrogates", {0xD7FF, 0xE000, 0xFFFF}, U"\uD7FF\uE000\uFFFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string text(c.units.begin(), c.units.end());
        EXPECT_EQ(screen_title_characters_utf16(text.c_str()), c.characters);
    }
}

// Where wchar_t has 32 bits (Linux) every unit is one character or none: no pairs.
TEST(TitleText, Utf32UnitsOutsideTheCharacters) {
    if (sizeof(wchar_t) != 4) GTEST_SKIP() << "wchar_t has " << 8 * sizeof(wchar_t) << " bits";
    const struct {
        const char *what;
        std::vector<uint32_t> units;
        std::u32string characters;
    } cases[] = {
        {"a surrogate pair is two surrogates", {0xD83D, 0xDE00}, U"\uFFFD\uFFFD"},
        {"lone low", {'a', 0xDFFF}, U"a\uFFFD"},
        {"above U+10FFFF", {0x110000, 'b'}, U"\uFFFDb"},
        {"negative", {0xFFFFFFFF}, U"\uFFFD"},
        {"last character", {0x10FFFF}, U"\U0010FFFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring text;
        for (uint32_t unit : c.units) text.push_back(static_cast<wchar_t>(unit));
        EXPECT_EQ(screen_title_characters(text.c_str()), c.characters);
    }
}

TEST(TitleText, Utf8AndLatin1AtEachLengthBoundary) {
    const struct {
        std::u32string characters;
        std::string utf8;
        std::string latin1;
    } cases[] = {
        {U"", "", ""},
        {U"A\u007F", "A\x7F", "A\x7F"},
        {U"\u0080", "\xC2\x80", "\x80"},
        {U"\u00FF", "\xC3\xBF", "\xFF"},
        {U"\u0100", "\xC4\x80", "?"},
        {U"\u07FF", "\xDF\xBF", "?"},
        {U"\u0800", "\xE0\xA0\x80", "?"},
        {U"\u20AC", "\xE2\x82\xAC", "?"},
        {U"\uFFFD", "\xEF\xBF\xBD", "?"},
        {U"\uFFFF", "\xEF\xBF\xBF", "?"},
        {U"\U00010000", "\xF0\x90\x80\x80", "?"},
        {U"\U0001F600", "\xF0\x9F\x98\x80", "?"}, // one '?' for the character, not one a unit
        {U"\U0010FFFF", "\xF4\x8F\xBF\xBF", "?"},
        {U"Orrelin \u00fc\u20ac\U0001F600", "Orrelin \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
         "Orrelin \xFC??"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(code_points(c.characters));
        EXPECT_EQ(screen_title_utf8(c.characters), c.utf8);
        EXPECT_EQ(screen_title_latin1(c.characters), c.latin1);
    }
}

// Values that no decoder gives still encode as U+FFFD, never as a malformed sequence.
TEST(TitleText, Utf8OfNoCharacterIsTheReplacement) {
    for (uint32_t value : {0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(screen_title_utf8(std::u32string(1, static_cast<char32_t>(value))),
                  "\xEF\xBF\xBD");
        EXPECT_EQ(screen_title_latin1(std::u32string(1, static_cast<char32_t>(value))), "?");
    }
}

} // namespace
