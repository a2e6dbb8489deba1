// The text escapes of vCard 3.0 and 4.0 values: "\n" (or "\N") for a line break, "\,", "\;"
// and "\\". Version 2.1 and unknown versions have none: their values are text as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

// True for the versions whose text values carry escapes: exactly "3.0" and "4.0".
bool usesTextEscapes(std::string_view version);

// The text a value stands for: every escape replaced by its character, a line break by
// lineBreak. A backslash before any other character, and one that ends the value, stays as
// it is together with what follows it.
std::string unescapeText(std::string_view value, std::string_view lineBreak = "\n");

// The value that stands for text: "\" ";" and "," preceded by a backslash, every line break
// (CR LF, CR or LF) written as "\n". unescapeText(escapeText(t)) == t for text whose line
// breaks are LF.
std::string escapeText(std::string_view text);

// A structured value split at every ";" that is not escaped (not preceded by an odd number
// of backslashes); the pieces keep their escapes. Empty pieces are kept.
std::vector<std::string_view> splitEscapedPieces(std::string_view value);

}  // namespace qf
