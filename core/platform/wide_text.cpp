/*
 * Converts text between UTF-8 and UTF-16 by hand. utf8ToUtf16 validates the whole input first,
 * then decodes each sequence from its lead byte and splits code points above U+FFFF into surrogate
 * pairs. utf16ToUtf8 rejoins such pairs and turns any lone surrogate into U+FFFD.
 */
#include "platform/wide_text.h"

#include <cstdint>

#include "platform/file_io.h"
#include "text_encoding/utf8.h"

namespace qf {

bool utf8ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
    // Validating first lets the loop below trust each lead byte's length and its continuation
    // bytes; on failure out stays cleared.
    if (!isValidUtf8(text)) return false;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::uint32_t c = *p;
        int length = 1;
        if (c >= 0xF0) {
            c &= 0x07;
            length = 4;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            length = 2;
        }
        for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
        p += length;
        // Example: U+1F600 minus 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return true;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace qf
