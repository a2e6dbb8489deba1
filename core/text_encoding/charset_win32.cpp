// charset.h with the code pages of Windows: MultiByteToWideChar to UTF-16, then UTF-8.
// Windows has no iconv; the names it would take map to code pages here.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "text_encoding/charset.h"
#include "text_encoding/utf8.h"

namespace qf::charset {
namespace {

enum : UINT { kUtf16Le = 1200, kUtf16Be = 1201, kUtf32Le = 12000, kUtf32Be = 12001 };

struct Named {
    const char* name;
    UINT codePage;
};

constexpr Named kNames[] = {
    {"UTF-8", CP_UTF8},    {"US-ASCII", 20127},    {"UTF-16LE", kUtf16Le}, {"UTF-16BE", kUtf16Be},
    {"UTF-16", kUtf16Be},  {"UTF-32LE", kUtf32Le}, {"UTF-32BE", kUtf32Be}, {"UTF-32", kUtf32Be},
    {"CP932", 932},        {"CP936", 936},         {"CP949", 949},         {"CP950", 950},
    {"GB18030", 54936},    {"EUC-JP", 20932},      {"ISO-2022-JP", 50220}, {"KOI8-R", 20866},
    {"KOI8-U", 21866},     {"ISO-8859-1", 28591},  {"ISO-8859-2", 28592},  {"ISO-8859-3", 28593},
    {"ISO-8859-4", 28594}, {"ISO-8859-5", 28595},  {"ISO-8859-6", 28596},  {"ISO-8859-7", 28597},
    {"ISO-8859-8", 28598}, {"ISO-8859-9", 28599},  {"ISO-8859-13", 28603}, {"ISO-8859-15", 28605},
    {"MACINTOSH", 10000},  {"TIS-620", 874},
};

// The code page of a name: one of the table, or WINDOWS-n / CPn for a code page the system
// has installed.
std::optional<UINT> codePageOf(const std::string& name) {
    for (const Named& named : kNames) {
        if (name != named.name) continue;
        // A system without the GB18030 tables (Wine, for one) reads GBK, the part of it
        // that files use, with code page 936; only four-byte sequences then fail.
        if (named.codePage == 54936 && !::IsValidCodePage(54936)) return 936;
        return named.codePage;
    }
    for (const char* prefix : {"WINDOWS-", "CP"}) {
        const std::string p = prefix;
        if (name.size() > p.size() && name.starts_with(p) &&
            name.find_first_not_of("0123456789", p.size()) == std::string::npos &&
            name.size() - p.size() <= 5) {
            const auto page = static_cast<UINT>(std::atoi(name.c_str() + p.size()));
            if (page != 0 && ::IsValidCodePage(page)) return page;
        }
    }
    return std::nullopt;
}

// UTF-16 by hand (MultiByteToWideChar does not take it): a lone surrogate is invalid, as
// for iconv.
bool utf16ToUtf8Strict(std::string_view bytes, bool bigEndian, std::string& out) {
    if (bytes.size() % 2 != 0) return false;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    out = utf16ToUtf8(units);
    return true;
}

// UTF-32 by hand as well: a surrogate or a value beyond U+10FFFF is invalid, as for iconv.
bool utf32ToUtf8Strict(std::string_view bytes, bool bigEndian, std::string& out) {
    if (bytes.size() % 4 != 0) return false;
    std::u16string units;
    units.reserve(bytes.size() / 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        char32_t c = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
            c = (c << 8) | b;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    out = utf16ToUtf8(units);
    return true;
}

// ISO-2022-JP by hand as well, since not every system converts it (Wine does not): its
// JIS X 0208 pairs become Shift_JIS pairs by arithmetic and its half-width katakana single
// bytes, so that code page 932 reads the result.
bool iso2022JpToShiftJis(std::string_view bytes, std::string& out) {
    enum class Set { ascii, jis0208, katakana } set = Set::ascii;
    out.clear();
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B) {
            const std::string_view escape = bytes.substr(i + 1, 2);
            if (escape == "(B" || escape == "(J") {
                set = Set::ascii;
            } else if (escape == "$@" || escape == "$B") {
                set = Set::jis0208;
            } else if (escape == "(I") {
                set = Set::katakana;
            } else {
                return false;
            }
            i += 3;
            continue;
        }
        if (c >= 0x80) return false;
        if (set == Set::jis0208 && c >= 0x21 && c <= 0x7E) {
            if (i + 1 >= bytes.size()) return false;
            const auto c2 = static_cast<unsigned char>(bytes[i + 1]);
            if (c2 < 0x21 || c2 > 0x7E) return false;
            unsigned first = ((c - 0x21u) >> 1) + 0x81u;
            if (first > 0x9F) first += 0x40;
            const unsigned second = (c & 1) ? c2 + 0x1Fu + (c2 >= 0x60 ? 1u : 0u) : c2 + 0x7Eu;
            out += static_cast<char>(first);
            out += static_cast<char>(second);
            i += 2;
            continue;
        }
        out += static_cast<char>(set == Set::katakana && c >= 0x21 && c <= 0x5F ? c + 0x80 : c);
        ++i;
    }
    return true;
}

bool isIso2022Jp(UINT page) { return page >= 50220 && page <= 50222; }

bool byHand(UINT page) {
    return page == kUtf16Le || page == kUtf16Be || page == kUtf32Le || page == kUtf32Be;
}

}  // namespace

bool knows(const std::string& encoding) {
    const std::optional<UINT> page = codePageOf(encoding);
    if (page && isIso2022Jp(*page)) return ::IsValidCodePage(932);
    return page && (byHand(*page) || ::IsValidCodePage(*page));
}

bool convertToUtf8(std::string_view bytes, const std::string& encoding, std::string& out) {
    std::optional<UINT> page = codePageOf(encoding);
    if (!page) return false;
    std::string shiftJis;
    if (isIso2022Jp(*page)) {
        if (!iso2022JpToShiftJis(bytes, shiftJis)) return false;
        bytes = shiftJis;
        page = 932;
    }
    if (*page == kUtf16Le || *page == kUtf16Be) {
        bool bigEndian = *page == kUtf16Be;
        // Plain "UTF-16" says its byte order with a mark, big-endian without one.
        if (encoding == "UTF-16" && bytes.size() >= 2) {
            if (bytes.starts_with("\xFF\xFE")) {
                bigEndian = false;
                bytes.remove_prefix(2);
            } else if (bytes.starts_with("\xFE\xFF")) {
                bytes.remove_prefix(2);
            }
        }
        return utf16ToUtf8Strict(bytes, bigEndian, out);
    }
    if (*page == kUtf32Le || *page == kUtf32Be) {
        bool bigEndian = *page == kUtf32Be;
        if (encoding == "UTF-32" && bytes.size() >= 4) {
            if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
                bigEndian = false;
                bytes.remove_prefix(4);
            } else if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
                bytes.remove_prefix(4);
            }
        }
        return utf32ToUtf8Strict(bytes, bigEndian, out);
    }
    if (bytes.empty()) {
        out.clear();
        return true;
    }
    if (bytes.size() > 0x7FFFFFFF) return false;
    // Code pages with shift states (ISO-2022) take no flags; the others report invalid bytes
    // instead of replacing them.
    const DWORD flags = (*page >= 50225 && *page <= 50229) ? 0 : MB_ERR_INVALID_CHARS;
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(*page, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(*page, flags, bytes.data(), size, wide.data(), length) != length) {
        return false;
    }
    out = utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
    return true;
}

}  // namespace qf::charset
