#include "card/simple_vcard_parser.h"

#include <algorithm>
#include <span>

#include "card/text_escape.h"
#include "log.h"
#include "text_encoding/line_scan.h"
#include "text_encoding/utf8.h"

namespace qf {

const std::vector<std::string_view> telephoneTypes = {
    "TEXT", "TEXTPHONE", "VOICE", "VIDEO", "CELL", "PAGER", "FAX", "HOME", "WORK", "OTHER"};

namespace {

using LineSpan = Svcard::LineSpan;

constexpr std::string_view kBeginMarker = "BEGIN:VCARD";
constexpr std::string_view kEndMarker = "END:VCARD";
constexpr std::string_view kEmptyNoteLine = "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";

// ---------------------------------------------------------------------------------------
// The line level: splitting with positions, white space, property lines, prefixes.

// One line of a text: its characters are [begin, end); the next line starts at next.
struct RawLine {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// Splits at CR LF, lone CR or lone LF, keeping where each line stands in the text. What
// follows the last terminator is a line only when it is not empty.
void splitRawLinesInto(std::string_view text, std::vector<RawLine>& lines) {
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

std::vector<RawLine> splitRawLines(std::string_view text) {
    std::vector<RawLine> lines;
    splitRawLinesInto(text, lines);
    return lines;
}

std::string_view lineText(std::string_view text, const RawLine& line) {
    return text.substr(line.begin, line.end - line.begin);
}

// Length in bytes of the white-space character at s[i], 0 when there is none. White space
// is what Unicode-aware patterns take "\s" for: ASCII tab to carriage return, space,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
std::size_t whiteSpaceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) -> unsigned char {
        return k < s.size() ? static_cast<unsigned char>(s[k]) : 0;
    };
    const unsigned char c = byte(i);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    if (c < 0x80) return 0;
    const unsigned char c1 = byte(i + 1);
    if (c == 0xC2) return c1 == 0xA0 ? 2 : 0;
    const unsigned char c2 = byte(i + 2);
    switch (c) {
        case 0xE1:
            return c1 == 0x9A && c2 == 0x80 ? 3 : 0;
        case 0xE2:
            if (c1 == 0x80 &&
                ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) {
                return 3;
            }
            return c1 == 0x81 && c2 == 0x9F ? 3 : 0;
        case 0xE3:
            return c1 == 0x80 && c2 == 0x80 ? 3 : 0;
        case 0xEF:
            return c1 == 0xBB && c2 == 0xBF ? 3 : 0;
        default:
            return 0;
    }
}

bool isBlank(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t length = whiteSpaceLength(line, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Lines that construction drops before joining: the card markers, empty and blank lines.
bool isDroppedByCleaning(std::string_view line) {
    return line.starts_with(kBeginMarker) || line.starts_with(kEndMarker) || isBlank(line);
}

// A property line starts with a non-blank run that holds ":" or ";" after its first
// character: 'TEL;CELL:555' and 'a:' are, ' folded', ';x' and '' are not.
bool isPropertyLine(std::string_view line) {
    if (line.empty() || whiteSpaceLength(line, 0) != 0) return false;
    // The first character's own continuation bytes are never ":", ";" or white space.
    for (std::size_t i = 1; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == ':' || c == ';') return true;
        if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
        if (c >= 0x80 && whiteSpaceLength(line, i) != 0) return false;
    }
    return false;
}

template <class Lines>
std::optional<std::size_t> findPrefix(const Lines& lines, std::string_view prefix) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (startsWithPrefix(lines[i], prefix)) return i;
    }
    return std::nullopt;
}

// The first line that holds the property `name` itself: the name (in any letter case)
// followed by ":" or ";". Unlike a prefix match, "N" does not find 'NOTE:...'.
template <class Lines>
std::optional<std::size_t> findProperty(const Lines& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.size() > name.size() && startsWithPrefix(line, name) &&
            (line[name.size()] == ':' || line[name.size()] == ';')) {
            return i;
        }
    }
    return std::nullopt;
}

// The text after the first ":" up to the end of its line; none when there is no ":" or
// nothing follows it. A later ":" can still start a value when the first one ends a line.
std::optional<std::string_view> valueOf(std::string_view text) {
    std::size_t colon = text.find(':');
    while (colon != std::string_view::npos) {
        const std::size_t start = colon + 1;
        if (start < text.size() && text[start] != '\n' && text[start] != '\r') {
            const char* end = findLineBreak(text.data() + start, text.data() + text.size());
            return text.substr(start, static_cast<std::size_t>(end - text.data()) - start);
        }
        colon = text.find(':', start);
    }
    return std::nullopt;
}

// The value of the first line beginning with prefix, the empty text when there is none.
template <class Lines>
std::string_view valueOfPrefix(const Lines& lines, std::string_view prefix) {
    const std::optional<std::size_t> index = findPrefix(lines, prefix);
    if (!index) return {};
    const std::string_view line = lines[*index];
    return valueOf(line.substr(prefix.size())).value_or(std::string_view());
}

// A value split at every ";", empty pieces kept.
void splitPiecesInto(std::string_view value, std::vector<std::string_view>& pieces) {
    pieces.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = value.find(';', start);
        if (semicolon == std::string_view::npos) {
            pieces.push_back(value.substr(start));
            return;
        }
        pieces.push_back(value.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

std::vector<std::string_view> splitPieces(std::string_view value) {
    std::vector<std::string_view> pieces;
    pieces.reserve(8);
    splitPiecesInto(value, pieces);
    return pieces;
}

void appendJoined(std::string& out, const std::vector<std::string_view>& pieces,
                  std::string_view separator) {
    if (pieces.empty()) return;
    const std::size_t start = out.size();
    std::size_t size = start + separator.size() * (pieces.size() - 1);
    for (std::string_view piece : pieces) size += piece.size();
    out.resize(size);
    char* at = out.data() + start;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) at = std::copy(separator.begin(), separator.end(), at);
        at = std::copy(pieces[i].begin(), pieces[i].end(), at);
    }
}

std::string joinPieces(const std::vector<std::string_view>& pieces, std::string_view separator) {
    std::string joined;
    appendJoined(joined, pieces, separator);
    return joined;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size() + to.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos;
         at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start);
    return out;
}

bool hasLineStartingWith(std::string_view text, std::string_view start) {
    for (const RawLine& line : splitRawLines(text)) {
        if (lineText(text, line).starts_with(start)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Cleaning and joining.

// The cleaned and joined lines of a card, as views into its text or into joined copies.
struct LogicalLines {
    std::vector<std::string_view> lines;
    std::vector<LineSpan> spans;            // raw lines each logical line stands for
    std::vector<std::string> joined;        // owns the text of the joined lines
    std::vector<std::size_t> memberCounts;  // raw lines joined into each logical line
};

// Fills out (emptied first, its room reused) with the cleaned and joined lines of text.
void buildLogicalLines(std::string_view text, const std::vector<RawLine>& raw, LogicalLines& out) {
    out.lines.clear();
    out.spans.clear();
    out.joined.clear();
    out.memberCounts.clear();
    std::vector<std::size_t>& memberCounts = out.memberCounts;
    // Drop the markers and blank lines; every line that is not a property line goes to the
    // line before it. The first line has none and stays a line of its own.
    memberCounts.reserve(raw.size());
    out.spans.reserve(raw.size());
    for (std::size_t r = 0; r < raw.size(); ++r) {
        const std::string_view line = lineText(text, raw[r]);
        if (isDroppedByCleaning(line)) continue;
        if (out.spans.empty() || isPropertyLine(line)) {
            out.spans.push_back({r, r});
            memberCounts.push_back(1);
        } else {
            out.spans.back().last = r;
            ++memberCounts.back();
        }
    }
    // Reserved up front, so the views into the joined texts stay valid.
    out.joined.reserve(static_cast<std::size_t>(
        std::count_if(memberCounts.begin(), memberCounts.end(), [](auto n) { return n > 1; })));
    out.lines.reserve(out.spans.size());
    for (std::size_t i = 0; i < out.spans.size(); ++i) {
        const LineSpan span = out.spans[i];
        if (memberCounts[i] == 1) {
            out.lines.push_back(lineText(text, raw[span.first]));
            continue;
        }
        std::string joined;
        joined.reserve(raw[span.last].end - raw[span.first].begin + 2 * memberCounts[i]);
        for (std::size_t r = span.first; r <= span.last; ++r) {
            const std::string_view line = lineText(text, raw[r]);
            if (isDroppedByCleaning(line)) continue;
            if (r != span.first) joined += ", ";
            joined += line;
        }
        out.joined.push_back(std::move(joined));
        out.lines.push_back(out.joined.back());
    }
}

// ---------------------------------------------------------------------------------------
// Rewriting lines of a card text.

// Puts text in place of [begin, end); the text lives elsewhere as long as the edit is used.
struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string_view text;
};

bool overlaps(const Edit& a, const Edit& b) { return a.begin < b.end && b.begin < a.end; }

// Applies edits that do not overlap one another.
std::string applyEdits(std::string_view text, std::vector<Edit>& edits) {
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    // The exact size: the record keeps this text, and every card's spare room adds up.
    std::size_t size = text.size();
    for (const Edit& edit : edits) size += edit.text.size() - (edit.end - edit.begin);
    std::string out;
    out.reserve(size);
    std::size_t at = 0;
    for (const Edit& edit : edits) {
        out.append(text, at, edit.begin - at);
        out += edit.text;
        at = edit.end;
    }
    out.append(text, at);
    return out;
}

// The edits that put `line` in place of the raw lines a logical line came from: its first
// raw line is replaced and the continuation lines joined into it are removed, so that the
// joined text is never written twice. Lines the cleaning dropped in between stay. False
// when the span does not lie inside the text's lines.
bool logicalLineEdits(std::string_view text, const std::vector<RawLine>& raw, LineSpan span,
                      std::string_view line, std::vector<Edit>& edits) {
    if (span.first > span.last || span.last >= raw.size()) return false;
    edits.push_back({raw[span.first].begin, raw[span.first].end, line});
    for (std::size_t r = span.first + 1; r <= span.last; ++r) {
        if (isDroppedByCleaning(lineText(text, raw[r]))) continue;
        edits.push_back({raw[r].begin, raw[r].next, std::string_view()});
    }
    return true;
}

// Adds the edit that replaces "FN" + rest by "FN:" + value where that text starts a line,
// unless it would collide with an edit already made. The new line's text is made in storage.
void addFormattedNameEdit(std::string_view text, const std::vector<RawLine>& raw,
                          std::string_view rest, std::string_view value, std::string& storage,
                          std::vector<Edit>& edits) {
    if (rest.empty()) return;
    for (const RawLine& line : raw) {
        const std::string_view candidate = lineText(text, line);
        if (candidate.size() < 2 + rest.size() || !candidate.starts_with("FN") ||
            candidate.substr(2, rest.size()) != rest) {
            continue;
        }
        const Edit edit{line.begin, line.begin + 2 + rest.size(), std::string_view()};
        for (const Edit& other : edits) {
            if (overlaps(edit, other)) return;
        }
        storage.assign("FN:");
        storage += value;
        edits.push_back({edit.begin, edit.end, storage});
        return;
    }
}

// The line up to and including its first ":".
std::string_view headWithColon(std::string_view line) {
    const std::size_t colon = line.find(':');
    return line.substr(0, colon == std::string_view::npos ? line.size() : colon + 1);
}

// The card's lines as this record sees them while it rewrites its text.
struct LineSource {
    std::span<const std::string_view> lines;
    const std::vector<LineSpan>* spans = nullptr;  // null or empty: line i is raw line i

    LineSpan spanOf(std::size_t index) const {
        if (spans && !spans->empty()) {
            return index < spans->size() ? (*spans)[index] : LineSpan{1, 0};
        }
        return {index, index};
    }
};

bool holdsLineBreak(std::string_view text) {
    return findLineBreak(text.data(), text.data() + text.size()) != text.data() + text.size();
}

// Room that building a record reuses from one card to the next on the same thread, so that
// reading a document of many cards allocates none of it per card.
struct Scratch {
    std::vector<RawLine> raw;
    LogicalLines logical;
    std::vector<std::string_view> views;
    std::string decoded;
    std::vector<std::string_view> pieces;
    std::string whole;
    std::string line;
    std::string formatted;
    std::string formattedLine;
    std::vector<Edit> edits;
};

Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

void decodeQuotedPrintableInto(std::string_view text, std::string& out);

// The text without the spaces and tabs at its ends (the padding that naming writes into FN).
std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The line break a card text uses: CR LF, CR or LF, by the first one it holds.
std::string_view lineBreakOf(std::string_view text) {
    const char* at = findLineBreak(text.data(), text.data() + text.size());
    if (at == text.data() + text.size() || *at == '\n') return "\n";
    return at + 1 < text.data() + text.size() && at[1] == '\n' ? "\r\n" : "\r";
}

// A note for a version without text escapes may hold line breaks (one read from
// quoted-printable). Written plain they would cut the NOTE line in two, and the second half
// could read as a property of its own; so they go back in their quoted-printable form,
// which the note's reader decodes again.
std::string withLineBreaksEncoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            out += "=0D";
        else if (c == '\n')
            out += "=0A";
        else
            out += c;
    }
    return out;
}

// Name normalisation: N recombined into its given-name piece and FN rewritten from it.
// Returns the new text, or none with failure describing why nothing changed.
std::optional<std::string> normaliseName(std::string_view text, const std::vector<RawLine>& raw,
                                         const LineSource& source, Scratch& scratch,
                                         std::string& failure) {
    const std::optional<std::size_t> index = findPrefix(source.lines, "N");
    const std::string_view value =
        index ? valueOf(source.lines[*index].substr(1)).value_or(std::string_view())
              : std::string_view();
    std::string& decoded = scratch.decoded;
    decodeQuotedPrintableInto(value, decoded);
    std::vector<std::string_view>& pieces = scratch.pieces;
    splitPiecesInto(decoded, pieces);
    if (pieces.size() < 5 || !index) {
        failure = "index out of range: the name has " + std::to_string(pieces.size()) +
                  (pieces.size() == 1 ? " piece" : " pieces") + ", 5 needed";
        return std::nullopt;
    }

    // Family, additional names, given name, prefix, suffix.
    std::string& whole = scratch.whole;
    whole.clear();
    for (std::size_t k : {0, 2, 1, 3, 4}) whole += pieces[k];
    pieces[0] = pieces[2] = pieces[3] = pieces[4] = std::string_view();
    pieces[1] = whole;

    // A decoded line break written plain would cut the line in two and leave a broken line
    // in the saved card, so such a name stays as it is.
    for (std::string_view piece : pieces) {
        if (holdsLineBreak(piece)) {
            failure = "the decoded name holds a line break";
            return std::nullopt;
        }
    }
    std::vector<Edit>& edits = scratch.edits;
    edits.clear();
    std::string& line = scratch.line;
    line.assign(headWithColon(source.lines[*index]));
    appendJoined(line, pieces, ";");
    if (!logicalLineEdits(text, raw, source.spanOf(*index), line, edits)) {
        failure = "the N line was not found in the text";
        return std::nullopt;
    }
    if (const std::optional<std::size_t> fn = findPrefix(source.lines, "FN")) {
        scratch.formatted.clear();
        appendJoined(scratch.formatted, pieces, " ");
        addFormattedNameEdit(text, raw, source.lines[*fn].substr(2), scratch.formatted,
                             scratch.formattedLine, edits);
    }
    return applyEdits(text, edits);
}

// Address normalisation: region, locality, street, extended address and post office box
// recombined into the street piece. None when the value has too few pieces.
std::optional<std::string> normaliseAddress(std::string_view text, const std::vector<RawLine>& raw,
                                            const LineSource& source, Scratch& scratch) {
    const std::optional<std::size_t> index = findPrefix(source.lines, "ADR");
    if (!index) return std::nullopt;
    const std::string_view value =
        valueOf(source.lines[*index].substr(3)).value_or(std::string_view());
    std::string& decoded = scratch.decoded;
    decodeQuotedPrintableInto(value, decoded);
    std::vector<std::string_view>& pieces = scratch.pieces;
    splitPiecesInto(decoded, pieces);
    if (pieces.size() < 5) return std::nullopt;

    std::string& whole = scratch.whole;
    whole.clear();
    for (std::size_t k : {4, 3, 2, 1, 0}) whole += pieces[k];
    pieces[0] = pieces[1] = pieces[3] = pieces[4] = std::string_view();
    pieces[2] = whole;
    // As for the name: a decoded line break is never written plain.
    for (std::string_view piece : pieces) {
        if (holdsLineBreak(piece)) return std::nullopt;
    }

    std::vector<Edit>& edits = scratch.edits;
    edits.clear();
    std::string& line = scratch.line;
    line.assign(headWithColon(source.lines[*index]));
    appendJoined(line, pieces, ";");
    if (!logicalLineEdits(text, raw, source.spanOf(*index), line, edits)) return std::nullopt;
    return applyEdits(text, edits);
}

void viewsOfInto(std::string_view text, const std::vector<RawLine>& raw,
                 std::vector<std::string_view>& views) {
    views.clear();
    views.reserve(raw.size());
    for (const RawLine& line : raw) views.push_back(lineText(text, line));
}

std::vector<std::string> stringsOf(std::string_view text, const std::vector<RawLine>& raw) {
    std::vector<std::string> strings;
    strings.reserve(raw.size());
    for (const RawLine& line : raw) strings.emplace_back(lineText(text, line));
    return strings;
}

// ---------------------------------------------------------------------------------------
// Quoted-printable decoding, one pass per rule.

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// Takes each character of UTF-8 text as one byte; none when a character lies above U+00FF
// or the text is not UTF-8.
bool charactersAsBytesInto(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        // U+0080..U+00FF are exactly the two-byte forms C2 80 .. C3 BF.
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= text.size()) return false;
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        if ((c1 & 0xC0) != 0x80) return false;
        bytes += static_cast<char>(((c & 0x1F) << 6) | (c1 & 0x3F));
        ++i;
    }
    return true;
}

// True for ASCII text without line breaks that does not end in a space, a tab or "=": the
// text that the character, blank and soft-line-break passes would leave as it is.
bool isPlainAsciiLine(std::string_view text) {
    if (text.empty()) return true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || isLineBreak(c)) return false;
    }
    const char last = text.back();
    return last != ' ' && last != '\t' && last != '=';
}

// Drops the last character of every line when it is a space or a tab (one per line).
void removeOneTrailingBlankPerLine(std::string& s) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.size(); ++r) {
        const char c = s[r];
        const bool atLineEnd = r + 1 == s.size() || isLineBreak(s[r + 1]);
        if ((c == ' ' || c == '\t') && atLineEnd) continue;
        s[w++] = c;
    }
    s.resize(w);
}

// Drops soft line breaks: "=" with the line break after it, and an "=" that ends the text.
void removeSoftLineBreaks(std::string& s) {
    std::size_t w = 0;
    std::size_t r = 0;
    while (r < s.size()) {
        if (s[r] == '=') {
            if (r + 1 == s.size()) break;
            if (s[r + 1] == '\r') {
                r += (r + 2 < s.size() && s[r + 2] == '\n') ? 3 : 2;
                continue;
            }
            if (s[r + 1] == '\n') {
                r += 2;
                continue;
            }
        }
        s[w++] = s[r++];
    }
    s.resize(w);
}

// Replaces every "=" followed by two hexadecimal digits by that byte, left to right once.
void decodeHexEscapes(std::string& s) {
    std::size_t w = 0;
    std::size_t r = 0;
    while (r < s.size()) {
        if (s[r] == '=' && r + 2 < s.size() && hexValue(s[r + 1]) >= 0 && hexValue(s[r + 2]) >= 0) {
            s[w++] = static_cast<char>(hexValue(s[r + 1]) * 16 + hexValue(s[r + 2]));
            r += 3;
            continue;
        }
        s[w++] = s[r++];
    }
    s.resize(w);
}

// Quoted-printable decoding read as strict UTF-8 into out (its room reused); the text
// unchanged when the result would not be valid UTF-8. text must not view into out.
void decodeQuotedPrintableInto(std::string_view text, std::string& out) {
    out.assign(text);
    if (text.find('=') == std::string_view::npos) return;
    if (isPlainAsciiLine(text)) {
        // Taking characters as bytes changes nothing here, no line ends in a blank and there
        // is no soft line break: only the escapes remain to decode.
        decodeHexEscapes(out);
        if (!isValidUtf8(out)) out.assign(text);
        return;
    }
    if (!charactersAsBytesInto(text, out)) {
        out.assign(text);
        return;
    }
    removeOneTrailingBlankPerLine(out);
    removeSoftLineBreaks(out);
    decodeHexEscapes(out);
    if (!isValidUtf8(out)) out.assign(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::string toString(const TelephoneEntry& entry) {
    std::string out = "[";
    out += std::to_string(entry.lineIndex);
    out += ", ";
    out += entry.number;
    out += ", [";
    for (std::size_t i = 0; i < entry.types.size(); ++i) {
        if (i > 0) out += ", ";
        out += entry.types[i];
    }
    out += "]]";
    return out;
}

std::string toString(const std::vector<TelephoneEntry>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ", ";
        out += toString(entries[i]);
    }
    out += "]";
    return out;
}

std::vector<std::string> splitLines(std::string_view text) {
    return stringsOf(text, splitRawLines(text));
}

Svcard::Svcard(std::string text) { build(text, &text); }

Svcard::Svcard(FromPiece, std::string_view text) { build(text, nullptr); }

// text stays valid throughout; owned, when given, holds it and may be taken as the record's
// text when nothing rewrites it.
void Svcard::build(std::string_view text, std::string* owned) {
    Scratch& scratch = threadScratch();
    std::vector<RawLine>& raw = scratch.raw;
    splitRawLinesInto(text, raw);
    LogicalLines& logical = scratch.logical;
    buildLogicalLines(text, raw, logical);

    const std::optional<std::size_t> versionLine = findPrefix(logical.lines, "VERSION:");
    if (versionLine) {
        version_.assign(logical.lines[*versionLine].substr(8));
    } else {
        version_.assign("3.0");
    }
    // Only a card that says it is 3.0 or 4.0 is read with text escapes: the text of a card
    // without a VERSION line is taken as written.
    textEscapes_ = versionLine && usesTextEscapes(version_);

    // Every line the address could be found in starts where a raw line starts: naming only
    // rewrites the N and FN lines and removes lines joined into N. Most cards have no
    // address, and then the named text needs no second split.
    const bool mayHaveAddress = std::any_of(raw.begin(), raw.end(), [&](const RawLine& line) {
        return startsWithPrefix(lineText(text, line), "ADR");
    });

    bool named = false;
    LineSource source{logical.lines, &logical.spans};
    std::string failure;
    if (std::optional<std::string> normalised =
            normaliseName(text, raw, source, scratch, failure)) {
        rawText_ = std::move(*normalised);
        if (mayHaveAddress) {
            splitRawLinesInto(rawText_, raw);
            viewsOfInto(rawText_, raw, scratch.views);
            source = LineSource{scratch.views, nullptr};
        }
        named = true;
    } else {
        log::write("Svcard: name normalisation failed: " + failure);
    }
    bool addressed = false;
    if (mayHaveAddress) {
        const std::string_view current = named ? std::string_view(rawText_) : text;
        if (std::optional<std::string> normalised =
                normaliseAddress(current, raw, source, scratch)) {
            rawText_ = std::move(*normalised);
            addressed = true;
        }
    }
    if (!named && !addressed) {
        if (owned != nullptr) {
            rawText_ = std::move(*owned);
        } else {
            rawText_.assign(text);
        }
    }
    // A normalised text is read as a plain split, an untouched one as cleaned and joined.
    pendingLines_ = named || addressed ? PendingLines::split : PendingLines::cleanedAndJoined;
}

void Svcard::makeLines() const {
    if (pendingLines_ == PendingLines::none) return;
    const std::vector<RawLine> raw = splitRawLines(rawText_);
    if (pendingLines_ == PendingLines::split) {
        lines_ = stringsOf(rawText_, raw);
        spans_.clear();
        linesAreSplitOfRawText_ = true;
    } else {
        LogicalLines logical;
        buildLogicalLines(rawText_, raw, logical);
        lines_.clear();
        lines_.reserve(logical.lines.size());
        for (std::string_view line : logical.lines) lines_.emplace_back(line);
        spans_.clear();
        if (logical.spans.size() != raw.size()) spans_ = std::move(logical.spans);
        linesAreSplitOfRawText_ = spans_.empty();
    }
    pendingLines_ = PendingLines::none;
}

void Svcard::forEachLine(const std::function<void(std::string_view)>& visit) const {
    switch (pendingLines_) {
        case PendingLines::none:
            for (const std::string& line : lines_) visit(line);
            return;
        case PendingLines::split: {
            // The lines of a plain split, found in place.
            const char* at = rawText_.data();
            const char* const end = at + rawText_.size();
            while (at < end) {
                const char* stop = findLineBreak(at, end);
                visit(std::string_view(at, static_cast<std::size_t>(stop - at)));
                if (stop == end) return;
                at = stop + ((*stop == '\r' && stop + 1 < end && stop[1] == '\n') ? 2 : 1);
            }
            return;
        }
        case PendingLines::cleanedAndJoined: {
            LogicalLines logical;
            buildLogicalLines(rawText_, splitRawLines(rawText_), logical);
            for (std::string_view line : logical.lines) visit(line);
            return;
        }
    }
}

std::optional<std::string> Svcard::getWordOfPrefix(std::string_view prefix) const {
    makeLines();
    const std::optional<std::size_t> index = findPrefix(lines_, prefix);
    if (!index) return std::nullopt;
    return lines_[*index].substr(prefix.size());
}

std::optional<std::size_t> Svcard::getLineIndexOfPrefix(std::string_view prefix) const {
    makeLines();
    return findPrefix(lines_, prefix);
}

std::vector<std::pair<int, std::string>> Svcard::getWordsOfPrefix(std::string_view prefix) const {
    makeLines();
    std::vector<std::pair<int, std::string>> words;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (startsWithPrefix(lines_[i], prefix)) {
            words.emplace_back(static_cast<int>(i), lines_[i].substr(prefix.size()));
        }
    }
    return words;
}

std::optional<std::string> Svcard::_strip(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::optional<std::string_view> value = valueOf(*text);
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::string Svcard::decodeQuotedPrintable(std::string_view text) {
    std::string decoded;
    decodeQuotedPrintableInto(text, decoded);
    return decoded;
}

std::string Svcard::name1() const {
    makeLines();
    // A card without an N line (many programs write FN alone) is known by its FN.
    if (!findProperty(lines_, "N")) {
        std::string formatted = formattedName();
        if (!formatted.empty()) return formatted;
    }
    const std::optional<std::size_t> index = findPrefix(lines_, "N");
    if (!index) return {};
    const std::optional<std::string_view> value =
        valueOf(std::string_view(lines_[*index]).substr(1));
    if (!value) return {};
    if (textEscapes_) {
        // An escaped ";" belongs to its piece; a line break shows as a space on one line.
        const std::vector<std::string_view> pieces = splitEscapedPieces(*value);
        return unescapeText(decodeQuotedPrintable(pieces.size() > 1 ? pieces[1] : *value), " ");
    }
    const std::size_t semicolon = value->find(';');
    // A value without ";" has no given-name piece: it is the name itself.
    if (semicolon == std::string_view::npos) return decodeQuotedPrintable(*value);
    const std::size_t end = value->find(';', semicolon + 1);
    return decodeQuotedPrintable(
        value->substr(semicolon + 1, end == std::string_view::npos ? end : end - semicolon - 1));
}

std::optional<std::string> Svcard::note() const { return _strip(getWordOfPrefix("NOTE")); }

std::string Svcard::formattedName() const {
    makeLines();
    const std::optional<std::size_t> index = findProperty(lines_, "FN");
    if (!index) return {};
    const std::string_view value =
        valueOf(std::string_view(lines_[*index]).substr(2)).value_or(std::string_view());
    const std::string decoded = decodeQuotedPrintable(value);
    if (!textEscapes_) return std::string(trimBlanks(decoded));
    return std::string(trimBlanks(unescapeText(decoded, " ")));
}

std::string Svcard::noteText() const {
    const std::optional<std::string> value = note();
    if (!value) return {};
    std::string decoded = decodeQuotedPrintable(*value);
    if (!textEscapes_) return decoded;
    return unescapeText(decoded);
}

std::vector<TelephoneEntry> Svcard::typedTelephone() {
    makeLines();
    if (!findPrefix(lines_, "TEL") && rawText_.find(kEndMarker) != std::string::npos) {
        rawText_ = replaceAll(rawText_, kEndMarker, "TEL;CELL:\nEND:VCARD");
        linesAreSplitOfRawText_ = false;
    }
    if (!linesAreSplitOfRawText_) setLinesFromRawText();

    std::vector<TelephoneEntry> entries;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = lines_[i];
        if (!startsWithPrefix(line, "TEL")) continue;
        const std::string_view rest = line.substr(3);
        TelephoneEntry entry;
        entry.lineIndex = static_cast<int>(i);
        if (version_ == "2.1" || version_ == "3.0") {
            const std::size_t colon = rest.find(':');
            if (colon != std::string_view::npos) entry.number = rest.substr(colon + 1);
        } else if (version_ == "4.0") {
            const std::size_t scheme = rest.find("tel:");
            const std::size_t colon = rest.find(':');
            if (scheme != std::string_view::npos) {
                entry.number = rest.substr(scheme + 4);
            } else if (colon != std::string_view::npos) {
                // A number written as text, as version 4.0 also allows ('TEL;TYPE=cell:+1 555').
                std::string_view text = rest.substr(colon + 1);
                if (startsWithPrefix(text, "tel:")) text.remove_prefix(4);
                entry.number = text;
            }
        }
        std::string upper(rest);
        for (char& c : upper) c = upperAscii(c);
        for (std::string_view type : telephoneTypes) {
            if (upper.find(type) != std::string::npos) entry.types.emplace_back(type);
        }
        if (entry.number.empty()) {
            entry.hasNumber = false;
            entry.number = "TEL";
            entry.number += rest;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void Svcard::modifyName(const std::string& name) {
    makeLines();
    if (!findProperty(lines_, "N")) {
        addName(name);
        return;
    }
    const std::optional<std::size_t> index = findPrefix(lines_, "N");
    if (!index) return;
    const std::string_view value =
        valueOf(std::string_view(lines_[*index]).substr(1)).value_or(std::string_view());
    const std::string decoded = decodeQuotedPrintable(value);
    const bool escapes = textEscapes_;
    std::vector<std::string_view> pieces =
        escapes ? splitEscapedPieces(decoded) : splitPieces(decoded);
    if (pieces.size() < 4) return;

    // Where values carry escapes, a typed name is written escaped; the name as it was loaded
    // goes back exactly as the card held it.
    std::string written = name;
    if (escapes) written = name == name1() ? std::string(pieces[1]) : escapeText(name);
    pieces[1] = written;
    const std::string newValue = joinPieces(pieces, ";");
    // The old family name followed by the new name, then every other piece, unseparated.
    pieces[1] = std::string_view();
    std::string formatted(pieces[0]);
    formatted += written;
    for (std::size_t k = 1; k < pieces.size(); ++k) formatted += pieces[k];
    // Never write a line break into the N or FN line: it would split the line.
    if (holdsLineBreak(newValue) || holdsLineBreak(formatted)) return;

    const std::vector<RawLine> raw = splitRawLines(rawText_);
    std::vector<Edit> edits;
    std::string line(headWithColon(lines_[*index]));
    line += newValue;
    if (!logicalLineEdits(rawText_, raw, spanOfLine(*index), line, edits)) return;
    std::string formattedLine;
    if (const std::optional<std::size_t> fn = findPrefix(lines_, "FN")) {
        addFormattedNameEdit(rawText_, raw, std::string_view(lines_[*fn]).substr(2), formatted,
                             formattedLine, edits);
    }
    rawText_ = applyEdits(rawText_, edits);
    setLinesFromRawText();
}

void Svcard::addName(const std::string& name) {
    // The name as loaded, written back unchanged, leaves the card as it is. So does any name
    // for a text that is no card at all (no FN line, no END line).
    if (name == name1()) return;
    if (!findProperty(lines_, "FN") && !hasLineStartingWith(rawText_, kEndMarker)) return;
    const bool escapes = textEscapes_;
    const std::string written = escapes ? escapeText(name) : name;
    if (holdsLineBreak(written)) return;

    // The N line the editing above writes into a normalised card, and FN from it.
    std::string added = escapes || isAscii(written) ? "N:;" : "N;CHARSET=UTF-8:;";
    added += written;
    added += ";;;";
    const std::string_view lineBreak = lineBreakOf(rawText_);
    added += lineBreak;

    const std::vector<RawLine> raw = splitRawLines(rawText_);
    std::vector<Edit> edits;
    std::string formattedLine;
    const std::optional<std::size_t> fn = findProperty(lines_, "FN");
    if (fn) {
        addFormattedNameEdit(rawText_, raw, std::string_view(lines_[*fn]).substr(2), written,
                             formattedLine, edits);
    } else {
        added = "FN:" + written + std::string(lineBreak) + added;
    }

    // The new lines go before END:VCARD, after the telephone lines, so that the positions of
    // those stay. A line that also begins with "N" (NOTE, NICKNAME) would be read as the name
    // if it came first: then they go before that line.
    std::optional<std::size_t> at;
    for (std::size_t r = 0; r < raw.size(); ++r) {
        if (lineText(rawText_, raw[r]).starts_with(kEndMarker)) {
            at = r;
            break;
        }
    }
    if (const std::optional<std::size_t> shadow = findPrefix(lines_, "N")) {
        const LineSpan span = spanOfLine(*shadow);
        if (span.first <= span.last && span.first < raw.size() && (!at || span.first < *at)) {
            at = span.first;
        }
    }
    std::string tail;
    if (at) {
        edits.push_back({raw[*at].begin, raw[*at].begin, added});
    } else {
        // A card cut off before its END line gets one, as a written note gives it.
        if (!rawText_.empty() && rawText_.back() != '\n' && rawText_.back() != '\r')
            tail += lineBreak;
        tail += added;
        tail += kEndMarker;
        edits.push_back({rawText_.size(), rawText_.size(), tail});
    }
    rawText_ = applyEdits(rawText_, edits);
    setLinesFromRawText();
}

void Svcard::modifyNote(const std::string& text) {
    if (!textEscapes_) {
        modifyInfo(withLineBreaksEncoded(text));
        return;
    }
    // The note as loaded goes back as it always has, decoded from quoted-printable but with
    // its escapes as the card held them; other text is escaped.
    const std::optional<std::string> value = note();
    if (value && text == noteText()) {
        modifyInfo(withLineBreaksEncoded(decodeQuotedPrintable(*value)));
        return;
    }
    modifyInfo(escapeText(text));
}

bool Svcard::modifyPhone(int index, const std::string& number) {
    makeLines();
    if (index < 0 || static_cast<std::size_t>(index) >= lines_.size()) return false;
    std::string& line = lines_[static_cast<std::size_t>(index)];
    line.resize(std::min(line.find(':'), line.size()));
    line += ':';
    line += number;
    setRawTextFromLines();
    return true;
}

void Svcard::modifyInfo(const std::string& text) {
    makeLines();
    std::optional<std::size_t> index = findPrefix(lines_, "NOTE");
    if (!index) {
        // The empty NOTE line goes before the END line; a text whose only "END:VCARD" stands
        // inside another line first gets an END line of its own, so that the NOTE line is
        // sure to start a line.
        if (!hasLineStartingWith(rawText_, kEndMarker)) rawText_ += "\nEND:VCARD";
        std::string noteAndEnd(kEmptyNoteLine);
        noteAndEnd += "\nEND:VCARD";
        rawText_ = replaceAll(rawText_, kEndMarker, noteAndEnd);
        setLinesFromRawText();
        index = findPrefix(lines_, "NOTE");
        if (!index) return;
    }
    std::string& line = lines_[*index];
    line.resize(std::min(line.find(':'), line.size()));
    line += ':';
    line += text;
    setRawTextFromLines();
}

void Svcard::insertLine(std::size_t index, const std::string& line) {
    makeLines();
    if (!linesAreSplitOfRawText_) setLinesFromRawText();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(std::min(index, lines_.size())),
                  line);
    setRawTextFromLines();
}

void Svcard::setLinesFromRawText() {
    lines_ = splitLines(rawText_);
    spans_.clear();
    linesAreSplitOfRawText_ = true;
    pendingLines_ = PendingLines::none;
}

// Joins lines_ with line feeds and makes sure the text has an END line. lines_ keeps its
// elements; where an element holds line breaks itself, spans_ records which raw lines it
// became.
void Svcard::setRawTextFromLines() {
    std::size_t size = kEndMarker.size() + 1;
    for (const std::string& line : lines_) size += line.size() + 1;
    std::string text;
    text.reserve(size);
    std::vector<std::size_t> starts;
    starts.reserve(lines_.size());
    bool breaksInside = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += '\n';
        starts.push_back(text.size());
        text += lines_[i];
        breaksInside = breaksInside || holdsLineBreak(lines_[i]);
    }
    const std::size_t joinedSize = text.size();
    if (text.find(kEndMarker) == std::string::npos) text += "\nEND:VCARD";
    rawText_ = std::move(text);
    linesAreSplitOfRawText_ = false;
    spans_.clear();
    if (!breaksInside) return;

    // Element i stands for the raw lines that begin between its start and the next one's.
    const std::vector<RawLine> raw = splitRawLines(rawText_);
    spans_.resize(lines_.size());
    std::size_t r = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::size_t limit = i + 1 < starts.size() ? starts[i + 1] : joinedSize + 1;
        while (r < raw.size() && raw[r].begin < starts[i]) ++r;
        const std::size_t first = r;
        while (r < raw.size() && raw[r].begin < limit) ++r;
        spans_[i] = r > first ? LineSpan{first, r - 1} : LineSpan{1, 0};
    }
}

Svcard::LineSpan Svcard::spanOfLine(std::size_t index) const {
    if (spans_.empty()) return {index, index};
    return index < spans_.size() ? spans_[index] : LineSpan{1, 0};
}

}  // namespace qf
