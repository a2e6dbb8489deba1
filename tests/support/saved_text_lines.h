// Helpers for comparing saved texts across a second open-then-save round: quoted-printable
// decoding turns "=" and two hex digits into a byte at every reading, so only a line that
// still holds such a triple may change once more.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qf::testing {

inline bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool holdsHexEscape(std::string_view text) {
    for (std::size_t at = text.find('='); at != std::string_view::npos;
         at = text.find('=', at + 1)) {
        if (at + 2 < text.size() && isHexDigit(text[at + 1]) && isHexDigit(text[at + 2])) {
            return true;
        }
    }
    return false;
}

// The lines of a saved text, which separates them with "\n" only.
inline std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace qf::testing
