// Names compared as people read them: "  John Smith ", "john smith" and "ＪＯＨＮ　ＳＭＩＴＨ"
// (full-width letters and the ideographic space) are the same name.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// The name trimmed, every run of white space made one space, case folded and width folded
// (Unicode NFKC with case folding: full-width letters and digits become ASCII, half-width
// katakana full-width). Empty for a name of white space only, which matches nothing.
std::string nameKeyOf(std::string_view name);

}  // namespace qf
