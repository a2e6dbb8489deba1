#include "card/name_script.h"

namespace qf {
namespace {

bool isCjkLetter(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) ||               // Han extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||               // Han
           (c >= 0xF900 && c <= 0xFAFF) ||               // Han compatibility
           (c >= 0x20000 && c <= 0x3FFFF) ||             // Han supplementary planes
           c == 0x3005 || c == 0x3006 || c == 0x3007 ||  // 々 〆 〇
           (c >= 0x3041 && c <= 0x309F) ||               // Hiragana
           (c >= 0x30A0 && c <= 0x30FF) ||               // Katakana (with ・ and ー)
           (c >= 0x31F0 && c <= 0x31FF) ||               // Katakana phonetic extensions
           (c >= 0xFF66 && c <= 0xFF9F) ||               // half-width Katakana
           (c >= 0x1100 && c <= 0x11FF) ||               // Hangul jamo
           (c >= 0x3130 && c <= 0x318F) ||               // Hangul compatibility jamo
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||  // Hangul
           (c >= 0xFFA0 && c <= 0xFFDC);                                    // half-width Hangul
}

// Code points that are no letters: ASCII other than A-Z and a-z, Latin-1 punctuation and
// signs, the general punctuation, symbol and CJK punctuation blocks, the full-width signs
// and digits, private use and the planes of emoji and symbols.
bool isNoLetter(char32_t c) {
    if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return (c >= 0x80 && c <= 0xBF) || c == 0xD7 || c == 0xF7 ||
           (c >= 0x2000 && c <= 0x2BFF) ||  // punctuation, letter-like signs, arrows, symbols
           (c >= 0x3000 && c <= 0x303F) ||  // CJK punctuation (々 〆 〇 are taken before)
           (c >= 0x3200 && c <= 0x33FF) ||  // enclosed and squared CJK signs
           (c >= 0xFE10 && c <= 0xFE6F) ||  // vertical, compatibility and small forms
           (c >= 0xFF00 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
           (c >= 0xFF5B && c <= 0xFF65) || (c >= 0xFFE0 && c <= 0xFFFF) ||
           (c >= 0xE000 && c <= 0xF8FF) ||    // private use
           (c >= 0x1F000 && c <= 0x1FFFF) ||  // emoji and symbols
           (c >= 0xFE00 && c <= 0xFE0F) ||    // variation selectors
           c == 0x200B || c == 0xFEFF;
}

}  // namespace

char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(at);
    length = 1;
    if (c < 0x80) return c;
    std::size_t need = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        value = c & 0x1F;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        value = c & 0x0F;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        value = c & 0x07;
        least = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (at + need >= text.size()) return 0xFFFD;
    for (std::size_t k = 1; k <= need; ++k) {
        const unsigned char next = byte(at + k);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
    length = need + 1;
    return value;
}

NameScript nameScriptOf(std::string_view text) {
    NameScript script;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            script.other = script.other || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            ++i;
            continue;
        }
        std::size_t length = 1;
        const char32_t point = codePointAt(text, i, length);
        i += length;
        if (point == 0xFFFD && length == 1) {
            script.other = true;
        } else if (isCjkLetter(point)) {
            script.cjk = true;
        } else if (!isNoLetter(point)) {
            script.other = true;
        }
    }
    return script;
}

}  // namespace qf
