// UTF-8 and UTF-16, the encodings of paths and arguments here and on Windows. Written out by
// hand so that the conversion is the same (and tested) on every system.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// Converts valid UTF-8 to UTF-16; returns false (and leaves out empty) for anything else.
bool utf8ToUtf16(std::string_view text, std::u16string& out);
// Converts UTF-16 to UTF-8; a lone surrogate (which Windows allows in names) becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace qf
