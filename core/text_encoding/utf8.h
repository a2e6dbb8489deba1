// UTF-8, the encoding of every text inside the program: the one check of valid UTF-8, writing
// a code point, and the conversions from and to UTF-16 (the encoding of paths, arguments and
// the system's text on Windows). Written out by hand so that they are the same (and tested)
// on every system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qf {

// True when text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);
// Where text stops being valid UTF-8: the offset of the first byte of the first bad sequence,
// npos when all of it is valid.
std::size_t firstInvalidUtf8(std::string_view text);
// "invalid UTF-8 byte at index 3: 0xFF" for text that is no valid UTF-8; empty for valid text.
std::string invalidUtf8Message(std::string_view text);

// Converts valid UTF-8 to UTF-16; returns false (and leaves out empty) for anything else.
bool utf8ToUtf16(std::string_view text, std::u16string& out);
// Converts UTF-16 to UTF-8; a lone surrogate (which Windows allows in names) becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Appends code (at most U+10FFFF; the callers replace surrogates before) as UTF-8.
inline void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace qf
