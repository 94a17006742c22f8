// Title text decoded from UTF-16 or UTF-32 and encoded as UTF-8 or Latin-1.

#include "screen/title_text.h"

#include <cstdint>

namespace {

// Stands in for whatever is no Unicode character, both when decoding units and when encoding
// UTF-8.
constexpr char32_t replacement = 0xFFFD;

bool is_high_surrogate(uint32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool is_low_surrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

// Units are read unsigned, so a negative 32-bit wchar_t lands above U+10FFFF.
template <typename Unit> std::u32string decode(const Unit *text) {
    static_assert(sizeof(Unit) == 2 || sizeof(Unit) == 4, "UTF-16 or UTF-32 units");
    std::u32string out;
    // A null text gives an empty string, just as an empty one does.
    for (const Unit *p = text; p && *p; ++p) {
        const auto unit = static_cast<uint32_t>(*p);
        if constexpr (sizeof(Unit) == 2) {
            // Since *p is not the terminator, p[1] can be read: at worst it is the closing 0,
            // which is no low surrogate, so a high surrogate at the end becomes one replacement.
            const auto next = static_cast<uint32_t>(p[1]);
            if (is_high_surrogate(unit) && is_low_surrogate(next)) {
                // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                out.push_back(
                    static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                // Steps over the low half, which would otherwise come round again as a lone
                // surrogate and add a replacement.
                ++p;
                continue;
            }
        }
        // 32-bit units are never paired, so two surrogate halves there become two replacements.
        const bool character =
            !is_high_surrogate(unit) && !is_low_surrogate(unit) && unit <= 0x10FFFF;
        out.push_back(character ? static_cast<char32_t>(unit) : replacement);
    }
    return out;
}

} // namespace

std::u32string screen_title_characters(const wchar_t *title) {
    return decode(title);
}

std::u32string screen_title_characters_utf16(const char16_t *text) {
    return decode(text);
}

std::string screen_title_utf8(const std::u32string &characters) {
    std::string out;
    for (char32_t c : characters) {
        auto cp = static_cast<uint32_t>(c);
        // Repeats decode's test because a caller may pass characters that did not come from it;
        // surrogates have no valid UTF-8 form.
        if (is_high_surrogate(cp) || is_low_surrogate(cp) || cp > 0x10FFFF) cp = replacement;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: its top four bits, then six and six.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string screen_title_latin1(const std::u32string &characters) {
    std::string out;
    // Latin-1 bytes equal the first 256 code points, so each character gives exactly one byte;
    // U+20AC becomes '?'.
    for (char32_t c : characters) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}
