// Finding line breaks fast: card texts are short lines ended by CR LF, CR or LF, and looking
// for either byte in one pass beats one search per byte kind.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <string_view>
#include <vector>

namespace qf {

inline char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The line begins with prefix, ASCII letters compared without case: how a card's lines are
// looked up by property name.
inline bool startsWithPrefix(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (upperAscii(line[i]) != upperAscii(prefix[i])) return false;
    }
    return true;
}

// The first CR or LF in [from, end), or end when there is none.
inline const char* findLineBreak(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (end - from >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)));
        if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
        from += 16;
    }
#endif
    while (from < end && *from != '\n' && *from != '\r') ++from;
    return from;
}

// One line of a text: its characters are [begin, end); the next line starts at next.
struct RawLine {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// Splits at CR LF, lone CR or lone LF, keeping where each line stands in the text. What
// follows the last terminator is a line only when it is not empty.
inline void splitRawLinesInto(std::string_view text, std::vector<RawLine>& lines) {
    lines.clear();
    lines.reserve(text.size() / 24 + 4);
    const std::size_t n = text.size();
    std::size_t start = 0;
    while (start < n) {
        const std::size_t end = static_cast<std::size_t>(
            findLineBreak(text.data() + start, text.data() + n) - text.data());
        std::size_t next = end;
        if (next < n) {
            next += (text[next] == '\r' && next + 1 < n && text[next + 1] == '\n') ? 2 : 1;
        }
        lines.push_back({start, end, next});
        start = next;
    }
}

inline std::vector<RawLine> splitRawLines(std::string_view text) {
    std::vector<RawLine> lines;
    splitRawLinesInto(text, lines);
    return lines;
}

inline std::string_view lineText(std::string_view text, const RawLine& line) {
    return text.substr(line.begin, line.end - line.begin);
}

}  // namespace qf
