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

enum : UINT { kUtf16Le = 1200, kUtf16Be = 1201 };

struct Named {
    const char* name;
    UINT codePage;
};

constexpr Named kNames[] = {
    {"UTF-8", CP_UTF8},     {"US-ASCII", 20127},   {"UTF-16LE", kUtf16Le}, {"UTF-16BE", kUtf16Be},
    {"UTF-16", kUtf16Be},   {"CP932", 932},        {"CP936", 936},         {"CP949", 949},
    {"CP950", 950},         {"GB18030", 54936},    {"EUC-JP", 20932},      {"ISO-2022-JP", 50220},
    {"KOI8-R", 20866},      {"KOI8-U", 21866},     {"ISO-8859-1", 28591},  {"ISO-8859-2", 28592},
    {"ISO-8859-3", 28593},  {"ISO-8859-4", 28594}, {"ISO-8859-5", 28595},  {"ISO-8859-6", 28596},
    {"ISO-8859-7", 28597},  {"ISO-8859-8", 28598}, {"ISO-8859-9", 28599},  {"ISO-8859-13", 28603},
    {"ISO-8859-15", 28605}, {"MACINTOSH", 10000},  {"TIS-620", 874},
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

}  // namespace

bool knows(const std::string& encoding) {
    const std::optional<UINT> page = codePageOf(encoding);
    return page && (*page == kUtf16Le || *page == kUtf16Be || ::IsValidCodePage(*page));
}

bool convertToUtf8(std::string_view bytes, const std::string& encoding, std::string& out) {
    const std::optional<UINT> page = codePageOf(encoding);
    if (!page) return false;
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
    if (bytes.empty()) {
        out.clear();
        return true;
    }
    if (bytes.size() > 0x7FFFFFFF) return false;
    // Code pages with shift states (ISO-2022) take no flags; the others report invalid bytes
    // instead of replacing them.
    const DWORD flags = (*page >= 50220 && *page <= 50229) ? 0 : MB_ERR_INVALID_CHARS;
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
