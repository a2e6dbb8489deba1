// Test fixtures in legacy encodings, made from UTF-8 by the system's own converter: iconv on
// POSIX systems, the code pages of Windows there. UTF-16 is written by hand on both.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace qf::testing_support {

// UTF-8 to UTF-16 code units, little or big endian; the fixtures hold valid UTF-8.
inline std::string utf16FromUtf8(std::string_view utf8, bool bigEndian) {
    std::string out;
    auto unit = [&](char32_t u) {
        const char high = static_cast<char>((u >> 8) & 0xFF), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
        i += length;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

#ifdef _WIN32
// The Windows code page of an encoding name the fixtures use; 0 for one it does not know.
inline UINT codePageOf(std::string_view name) {
    if (name.starts_with("CP")) return static_cast<UINT>(std::stoul(std::string(name.substr(2))));
    // A system without the GB18030 tables (Wine, for one) writes its GBK part with 936.
    if (name == "GB18030") return ::IsValidCodePage(54936) ? 54936 : 936;
    if (name == "ISO-8859-1") return 28591;
    if (name == "KOI8-R") return 20866;
    return 0;
}
#endif

// False where the system converts only the GBK part of GB18030 (Wine has no tables for its
// four-byte sequences): texts beyond GBK, such as emoji, cannot be written or read there.
inline bool hasWholeGb18030() {
#ifdef _WIN32
    return ::IsValidCodePage(54936) != 0;
#else
    return true;
#endif
}

// The text in the named encoding: "UTF-16LE", "UTF-16BE", "GB18030", "ISO-8859-1" or a code
// page such as "CP936" (GBK) or "CP950" (Big5).
inline std::string encodeFromUtf8(const std::string& utf8, const char* encoding) {
    const std::string_view name = encoding;
    if (name == "UTF-16LE") return utf16FromUtf8(utf8, false);
    if (name == "UTF-16BE") return utf16FromUtf8(utf8, true);
#ifdef _WIN32
    const UINT page = codePageOf(name);
    EXPECT_NE(page, 0u) << encoding;
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)),
        L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(),
                          static_cast<int>(wide.size()));
    const int wideSize = static_cast<int>(wide.size());
    std::string out(static_cast<std::size_t>(::WideCharToMultiByte(page, 0, wide.data(), wideSize,
                                                                   nullptr, 0, nullptr, nullptr)),
                    '\0');
    ::WideCharToMultiByte(page, 0, wide.data(), wideSize, out.data(), static_cast<int>(out.size()),
                          nullptr, nullptr);
    EXPECT_FALSE(out.empty() && !utf8.empty()) << encoding;
    return out;
#else
    iconv_t cd = iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* at = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &at, &outLeft), static_cast<std::size_t>(-1)) << encoding;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
#endif
}

}  // namespace qf::testing_support
