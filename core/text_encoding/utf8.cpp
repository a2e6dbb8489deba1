/*
 * Checks and converts UTF-8 without a library. firstInvalidUtf8 scans the bytes once, skipping
 * ASCII a word at a time and checking the lead and continuation bytes of each longer sequence;
 * isValidUtf8, invalidUtf8Message and utf8ToUtf16 all rest on that scan. Because utf8ToUtf16
 * decodes only text that has passed the scan, its loop needs no checks of its own. utf16ToUtf8
 * joins surrogate pairs and writes each code point through appendUtf8.
 */
#include "text_encoding/utf8.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace qf {

std::size_t firstInvalidUtf8(std::string_view text) {
    const auto* start = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = start;
    const auto* end = p + text.size();
    while (p < end) {
        // Skip ASCII eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // A byte with its high bit set ends the fast skip, and the byte-by-byte code below
            // then reads it.
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        // Four lead bytes narrow the second byte's range: E0 allows A0..BF (no overlong forms), ED
        // allows 80..9F (no surrogates), F0 allows 90..BF and F4 allows 80..8F (nothing above
        // U+10FFFF). For example, ED A0 80 fails at its second byte and returns the offset of ED.
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return static_cast<std::size_t>(p - start);
        }
        const auto at = static_cast<std::size_t>(p - start);
        // A sequence cut off by the end of the text reports the offset of its lead byte.
        if (end - p < length) return at;
        if (p[1] < low || p[1] > high) return at;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return at;
        }
        p += length;
    }
    return std::string_view::npos;
}

bool isValidUtf8(std::string_view text) { return firstInvalidUtf8(text) == std::string_view::npos; }

std::string invalidUtf8Message(std::string_view text) {
    const std::size_t at = firstInvalidUtf8(text);
    if (at == std::string_view::npos) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[at]);
    return "invalid UTF-8 byte at index " + std::to_string(at) + ": 0x" + kHex[byte >> 4] +
           kHex[byte & 0xF];
}

bool utf8ToUtf16(std::string_view text, std::u16string& out) {
    out.clear();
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
        // For example, E2 82 AC gives c = 2, then 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
        p += length;
        // For example, U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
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
            // A high surrogate without a low one after it, or a lone low surrogate, becomes
            // U+FFFD.
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace qf
