// Which writing systems a name or an address is written in. A name written in Chinese,
// Japanese or Korean letters is read family name first and without spaces ("陳大文"); a name
// in another script is read given name first, with spaces ("John Smith").
#pragma once

#include <string>
#include <string_view>

namespace qf {

struct NameScript {
    bool cjk = false;    // holds a Han, Kana or Hangul letter
    bool other = false;  // holds a letter of another script (Latin, Greek, Cyrillic, ...)

    // Only CJK letters: the text is read family first, without spaces.
    bool onlyCjk() const { return cjk && !other; }
};

// The letters' scripts of UTF-8 text. Digits, punctuation, symbols and white space count as
// neither; bytes that are not UTF-8 count as a letter of another script, so that such text
// is never taken for CJK.
NameScript nameScriptOf(std::string_view text);

// The code point at text[at] and its length in bytes; length 1 and U+FFFD for a byte that
// does not start a valid UTF-8 sequence.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace qf
