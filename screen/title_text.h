#pragma once

#include <string>

// The window title in the encodings that X window properties take. A title arrives as wchar_t
// text: UTF-32 where wchar_t has 32 bits (Linux), UTF-16 where it has 16 (Windows). A unit that
// is no character (a surrogate outside a high-low pair, a value above U+10FFFF or a negative one)
// reads as U+FFFD, the replacement character.

// The characters of a wchar_t title up to its terminating 0; a null title has none.
std::u32string screen_title_characters(const wchar_t *title);

// The characters of UTF-16 text up to its terminating 0: how a title reads where wchar_t has 16
// bits.
std::u32string screen_title_characters_utf16(const char16_t *text);

// UTF-8, for _NET_WM_NAME and _NET_WM_ICON_NAME; a value that is no character becomes U+FFFD here
// too.
std::string screen_title_utf8(const std::u32string &characters);

// Latin-1, for WM_NAME and WM_ICON_NAME: a character beyond U+00FF becomes '?'.
std::string screen_title_latin1(const std::u32string &characters);
