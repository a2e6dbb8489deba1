// Conversion of text in a named legacy encoding to UTF-8, by the system's means: iconv on
// POSIX systems (charset_posix.cpp), the code pages of Windows there (charset_win32.cpp).
// Names arrive upper-case, as text_encoding/ writes them (CP950, GB18030, WINDOWS-1252, ...).
#pragma once

#include <string>
#include <string_view>

namespace qf::charset {

// True when the system can convert from the named encoding.
bool knows(const std::string& encoding);

// Converts all of bytes to UTF-8; false (and out unchanged) when the name is unknown or the
// bytes hold an invalid or incomplete sequence.
bool convertToUtf8(std::string_view bytes, const std::string& encoding, std::string& out);

}  // namespace qf::charset
