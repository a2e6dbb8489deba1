#include "card/simple_vcard_parser.h"

#include <algorithm>
#include <forward_list>
#include <span>

#include "card/card_properties.h"
#include "card/name_script.h"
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

// Applies edits that do not overlap one another.
std::string applyEdits(std::string_view text, std::vector<Edit>& edits) {
    // An insertion before a replacement at the same place comes first.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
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

bool holdsLineBreak(std::string_view text) {
    return findLineBreak(text.data(), text.data() + text.size()) != text.data() + text.size();
}

// Room that building a record reuses from one card to the next on the same thread, so that
// reading a document of many cards allocates none of it per card.
struct Scratch {
    std::vector<RawLine> raw;
};

Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

void decodeQuotedPrintableInto(std::string_view text, std::string& out);

// The text without the spaces and tabs at its ends (the padding that naming writes into FN).
// The part of a line before its first ":" names word (a parameter such as
// "QUOTED-PRINTABLE"), in any letter case.
bool headerSays(std::string_view line, std::string_view word) {
    const std::string_view header = line.substr(0, line.find(':'));
    const char first = upperAscii(word.front());
    for (std::size_t i = 0; i + word.size() <= header.size(); ++i) {
        if (upperAscii(header[i]) == first && startsWithPrefix(header.substr(i), word)) return true;
    }
    return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithPrefix(a, b);
}

// The line break a card text uses: CR LF, CR or LF, by the first one it holds.
std::string_view lineBreakOf(std::string_view text) {
    const char* at = findLineBreak(text.data(), text.data() + text.size());
    if (at == text.data() + text.size() || *at == '\n') return "\n";
    return at + 1 < text.data() + text.size() && at[1] == '\n' ? "\r\n" : "\r";
}

// ---------------------------------------------------------------------------------------
// Names and addresses in CJK letters: their pieces joined, family (or region) first.

const CardProperty* firstNamed(const std::vector<CardProperty>& properties, std::string_view name) {
    for (const CardProperty& property : properties) {
        if (property.name == name) return &property;
    }
    return nullptr;
}

std::string withoutWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t blank = whiteSpaceLength(text, i);
        if (blank > 0) {
            i += blank;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The text without white space (Unicode's, the ideographic space included) at its ends.
std::string_view trimmedWhiteSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t blank = whiteSpaceLength(text, begin);
        if (blank == 0) break;
        begin += blank;
    }
    std::size_t end = text.size();
    // Walk back over whole characters: find the start of the last one and test it.
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (whiteSpaceLength(text, start) != end - start) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// Line breaks inside a one-line text (a name) shown as spaces.
std::string oneLine(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The line break that ends a property's text (none at the end of a card without one).
std::string_view trailingBreak(std::string_view text, const CardProperty& property) {
    const std::string_view lines = text.substr(property.begin, property.end - property.begin);
    if (lines.ends_with("\r\n")) return "\r\n";
    if (lines.ends_with('\n')) return "\n";
    if (lines.ends_with('\r')) return "\r";
    return {};
}

// Where an N, FN or ADR line that may hold CJK letters starts: its first line holds a byte
// outside ASCII or a quoted-printable "=", or is folded. Deciding this from the raw lines
// spares the cards written in Latin letters (most cards) any further reading.
bool mayHoldCjk(std::string_view text, const std::vector<RawLine>& raw, std::size_t r) {
    const std::string_view line = lineText(text, raw[r]);
    const std::size_t colon = line.find(':');
    for (std::size_t k = colon == std::string_view::npos ? 0 : colon; k < line.size(); ++k) {
        if (static_cast<unsigned char>(line[k]) >= 0x80 || line[k] == '=') return true;
    }
    if (r + 1 < raw.size()) {
        const std::string_view next = lineText(text, raw[r + 1]);
        if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) return true;
    }
    return false;
}

// A property as joining reads it: views into the card text for a property on one line (the
// usual case), its own copy of header and value for one spread over several lines.
struct JoinSource {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view header;
    std::string_view value;
    bool quotedPrintable = false;
    std::string owned;
};

// The first ":" outside double quotes (a parameter such as GEO="geo:..." holds one).
std::size_t headerEnd(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

bool sourceAt(std::string_view text, const std::vector<RawLine>& raw, std::size_t r,
              JoinSource& source) {
    const std::string_view line = lineText(text, raw[r]);
    const std::size_t colon = headerEnd(line);
    std::size_t k = r + 1;
    while (k < raw.size() && raw[k].end == raw[k].begin) ++k;
    const bool folded = k < raw.size() && (text[raw[k].begin] == ' ' || text[raw[k].begin] == '\t');
    if (colon != std::string_view::npos && !folded) {
        source.header = line.substr(0, colon);
        source.quotedPrintable = headerSays(source.header, "QUOTED-PRINTABLE");
        source.value = line.substr(colon + 1);
        if (source.quotedPrintable) {
            while (!source.value.empty() &&
                   (source.value.back() == ' ' || source.value.back() == '\t'))
                source.value.remove_suffix(1);
        }
        // A soft line break at its end continues the value on the next line.
        if (!source.quotedPrintable || !source.value.ends_with('=')) {
            source.begin = raw[r].begin;
            source.end = raw[r].next;
            return true;
        }
    }
    std::optional<CardProperty> property = propertyAt(text, raw, r);
    if (!property) return false;
    source.owned = property->header + ":" + property->value;
    source.header = std::string_view(source.owned).substr(0, property->header.size());
    source.value = std::string_view(source.owned).substr(property->header.size() + 1);
    source.quotedPrintable = property->quotedPrintable();
    source.begin = property->begin;
    source.end = property->end;
    return true;
}

// The decoded value of a source: a view of its text, or of decoded when it had to be decoded.
std::string_view decodedOf(const JoinSource& source, std::string& decoded) {
    if (!source.quotedPrintable) return source.value;
    decoded = decodeQuotedPrintableValue(source.value);
    return decoded;
}

// The pieces of a structured value, unescaped where they hold a backslash (kept in storage).
std::vector<std::string_view> piecesOf(std::string_view value, const ValueForm& form,
                                       std::forward_list<std::string>& storage) {
    std::vector<std::string_view> pieces = splitEscapedPieces(value);
    for (std::string_view& piece : pieces) {
        if (piece.find('\\') == std::string_view::npos) continue;
        if (form.escapes) {
            storage.push_front(unescapeText(piece));
        } else {
            std::string kept;
            for (std::size_t i = 0; i < piece.size(); ++i) {
                if (piece[i] == '\\' && i + 1 < piece.size() && piece[i + 1] == ';') continue;
                kept += piece[i];
            }
            storage.push_front(std::move(kept));
        }
        piece = storage.front();
    }
    return pieces;
}

bool onlyCjk(const std::vector<std::string_view>& pieces) {
    NameScript script;
    for (std::string_view piece : pieces) {
        const NameScript of = nameScriptOf(piece);
        script.cjk = script.cjk || of.cjk;
        script.other = script.other || of.other;
        if (script.other) return false;
    }
    return script.onlyCjk();
}

std::string structuredText(const std::vector<std::string_view>& parts, const ValueForm& form) {
    std::size_t size = parts.size();
    for (std::string_view part : parts) size += part.size() + part.size() / 8;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ';';
        const std::string_view part = parts[i];
        for (std::size_t k = 0; k < part.size(); ++k) {
            const char c = part[k];
            if (form.escapes) {
                if (c == '\r' || c == '\n') {
                    // A line break (CR LF as one) is written "\n".
                    if (c == '\r' && k + 1 < part.size() && part[k + 1] == '\n') ++k;
                    out += "\\n";
                    continue;
                }
                if (c == '\\' || c == ',' || c == ';') out += '\\';
            } else if (c == ';') {
                out += '\\';
            }
            out += c;
        }
    }
    return out;
}

// The line of source with another value, written as the line declares it (quoted-printable
// where it says so): its header and its line break stay.
std::string rewrittenInPlace(std::string_view text, const JoinSource& source,
                             std::string_view value) {
    std::string line(source.header);
    line += ':';
    line += source.quotedPrintable ? encodeQuotedPrintable(value) : std::string(value);
    const std::string_view lines = text.substr(source.begin, source.end - source.begin);
    if (lines.ends_with("\r\n")) {
        line += "\r\n";
    } else if (lines.ends_with('\n') || lines.ends_with('\r')) {
        line += lines.back();
    }
    return line;
}

// The text with its CJK name and addresses joined; none when nothing changes. A name is
// joined only where N and FN both hold CJK letters and no letter of another script: pieces
// into the given-name piece, family first; FN, when it holds these letters and white space
// only, becomes the joined name. An address in CJK letters gets region, locality, street,
// extended address and post office box joined into its street piece.
std::optional<std::string> joinedCjkNameAndAddresses(std::string_view text,
                                                     const std::vector<RawLine>& raw,
                                                     const ValueForm& form) {
    // Only the first N (with the first FN) and the ADR lines that may hold CJK letters are
    // read.
    std::optional<std::size_t> nameLine, formattedLine;
    std::vector<std::size_t> addressLines;
    for (std::size_t r = 0; r < raw.size(); ++r) {
        const std::string_view name = startedProperty(lineText(text, raw[r]));
        if (name.size() == 1 && upperAscii(name[0]) == 'N') {
            if (!nameLine) nameLine = mayHoldCjk(text, raw, r) ? r : raw.size();
        } else if (name.size() == 2 && startsWithPrefix(name, "FN")) {
            if (!formattedLine) formattedLine = r;
        } else if (name.size() == 3 && startsWithPrefix(name, "ADR") && mayHoldCjk(text, raw, r)) {
            addressLines.push_back(r);
        }
    }
    const bool readName = nameLine && *nameLine < raw.size() && formattedLine;
    if (!readName && addressLines.empty()) return std::nullopt;

    std::vector<std::string> written;
    std::vector<Edit> edits;
    std::forward_list<std::string> storage;
    std::string decoded;
    JoinSource name, formatted;
    if (readName && sourceAt(text, raw, *nameLine, name) &&
        sourceAt(text, raw, *formattedLine, formatted)) {
        const std::vector<std::string_view> parts =
            piecesOf(decodedOf(name, decoded), form, storage);
        std::string shownDecoded;
        std::string_view shown = decodedOf(formatted, shownDecoded);
        if (form.escapes && shown.find('\\') != std::string_view::npos) {
            storage.push_front(unescapeText(shown));
            shown = storage.front();
        }
        if (parts.size() >= 2 && onlyCjk(parts) && nameScriptOf(shown).onlyCjk()) {
            std::string whole;
            for (std::size_t k : {0, 2, 1, 3, 4}) {
                if (k < parts.size()) whole += parts[k];
            }
            std::vector<std::string_view> joined = parts;
            for (std::size_t k = 0; k < std::min<std::size_t>(5, joined.size()); ++k)
                joined[k] = {};
            joined[1] = whole;
            if (joined != parts) {
                written.push_back(rewrittenInPlace(text, name, structuredText(joined, form)));
                edits.push_back({name.begin, name.end, {}});
            }
            if (shown != whole && withoutWhiteSpace(shown) == whole) {
                written.push_back(
                    rewrittenInPlace(text, formatted, form.escapes ? escapeText(whole) : whole));
                edits.push_back({formatted.begin, formatted.end, {}});
            }
        }
    }
    for (std::size_t r : addressLines) {
        JoinSource address;
        if (!sourceAt(text, raw, r, address)) continue;
        const std::vector<std::string_view> parts =
            piecesOf(decodedOf(address, decoded), form, storage);
        if (parts.size() < 5 || !onlyCjk(parts)) continue;
        std::string whole;
        for (std::size_t k : {4, 3, 2, 1, 0}) whole += parts[k];
        std::vector<std::string_view> joined = parts;
        for (std::size_t k : {0, 1, 3, 4}) joined[k] = {};
        joined[2] = whole;
        if (joined == parts) continue;
        written.push_back(rewrittenInPlace(text, address, structuredText(joined, form)));
        edits.push_back({address.begin, address.end, {}});
    }
    if (edits.empty()) return std::nullopt;
    for (std::size_t k = 0; k < edits.size(); ++k) edits[k].text = written[k];
    return applyEdits(text, edits);
}

// The name a card is shown by: its FN, else its N pieces in the order of their script; read
// from the first N and FN lines of text, split into raw.
std::string displayNameIn(std::string_view text, const std::vector<RawLine>& raw,
                          const ValueForm& form) {
    std::optional<std::size_t> nameLine, formattedLine;
    for (std::size_t r = 0; r < raw.size() && !(nameLine && formattedLine); ++r) {
        const std::string_view name = startedProperty(lineText(text, raw[r]));
        if (name.size() == 1 && upperAscii(name[0]) == 'N') {
            if (!nameLine) nameLine = r;
        } else if (name.size() == 2 && startsWithPrefix(name, "FN")) {
            if (!formattedLine) formattedLine = r;
        }
    }
    std::string decoded;
    std::forward_list<std::string> storage;
    JoinSource source;
    if (formattedLine && sourceAt(text, raw, *formattedLine, source)) {
        std::string_view shown = decodedOf(source, decoded);
        if (form.escapes && shown.find('\\') != std::string_view::npos) {
            storage.push_front(unescapeText(shown, " "));
            shown = storage.front();
        }
        if (shown.find_first_of("\r\n") != std::string_view::npos) {
            storage.push_front(oneLine(std::string(shown)));
            shown = storage.front();
        }
        const std::string_view trimmed = trimmedWhiteSpace(shown);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    if (!nameLine || !sourceAt(text, raw, *nameLine, source)) return {};
    std::vector<std::string_view> parts = piecesOf(decodedOf(source, decoded), form, storage);
    for (std::string_view& part : parts) {
        if (part.find_first_of("\r\n") != std::string_view::npos) {
            storage.push_front(oneLine(std::string(part)));
            part = storage.front();
        }
        part = trimmedWhiteSpace(part);
    }
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    if (onlyCjk(parts)) return std::string(parts[0]) + std::string(parts[1]);
    std::string shown;
    for (std::size_t k : {3, 1, 2, 0, 4}) {
        if (parts[k].empty()) continue;
        if (!shown.empty()) shown += ' ';
        shown += parts[k];
    }
    return shown;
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

Svcard::Svcard(FromPiece, std::string_view text, std::shared_ptr<const void> source) {
    build(text, nullptr, std::move(source));
}

// text stays valid throughout; owned, when given, holds it and may be taken as the record's
// text when nothing rewrites it; source, when given, holds it and the record views into it.
void Svcard::build(std::string_view text, std::string* owned,
                   std::shared_ptr<const void> source) {
    Scratch& scratch = threadScratch();
    std::vector<RawLine>& raw = scratch.raw;
    splitRawLinesInto(text, raw);

    // The first line that begins with "VERSION:", as cleaning and joining leave it (the lines
    // joined into it after ", ").
    bool versionLine = false;
    std::string version;
    for (std::size_t r = 0; r < raw.size() && !versionLine; ++r) {
        const std::string_view line = lineText(text, raw[r]);
        if (isDroppedByCleaning(line) || !startsWithPrefix(line, "VERSION:")) continue;
        versionLine = true;
        version.assign(line.substr(8));
        for (std::size_t k = r + 1; k < raw.size(); ++k) {
            const std::string_view next = lineText(text, raw[k]);
            if (isDroppedByCleaning(next)) continue;
            if (isPropertyLine(next)) break;
            version += ", ";
            version += next;
        }
    }
    if (!versionLine) version.assign("3.0");
    setVersion(std::move(version));
    // Only a card that says it is 3.0 or 4.0 is read with text escapes: the text of a card
    // without a VERSION line is taken as written.
    textEscapes_ = versionLine && usesTextEscapes(this->version());

    std::optional<std::string> joined = joinedCjkNameAndAddresses(text, raw, valueForm());
    if (joined) {
        rawText_ = std::move(*joined);
    } else if (owned != nullptr) {
        rawText_ = std::move(*owned);
    } else if (source) {
        rawText_ = CardText(std::move(source), text);
    } else {
        rawText_ = std::string(text);
    }
    // A rewritten text is read as a plain split, an untouched one as cleaned and joined.
    pendingLines_ = joined ? PendingLines::split : PendingLines::cleanedAndJoined;
}

void Svcard::makeLines() const {
    if (pendingLines_ == PendingLines::none) return;
    const std::vector<RawLine> raw = splitRawLines(rawText_);
    if (pendingLines_ == PendingLines::split) {
        cache().lines = stringsOf(rawText_, raw);
        cache().spans.clear();
        cache().splitOfRawText = true;
    } else {
        LogicalLines logical;
        buildLogicalLines(rawText_, raw, logical);
        cache().lines.clear();
        cache().lines.reserve(logical.lines.size());
        for (std::string_view line : logical.lines) cache().lines.emplace_back(line);
        cache().spans.clear();
        if (logical.spans.size() != raw.size()) cache().spans = std::move(logical.spans);
        cache().splitOfRawText = cache().spans.empty();
    }
    pendingLines_ = PendingLines::none;
}

void Svcard::forEachLine(const std::function<void(std::string_view)>& visit) const {
    switch (pendingLines_) {
        case PendingLines::none:
            for (const std::string& line : cache().lines) visit(line);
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
    const std::optional<std::size_t> index = findPrefix(cache().lines, prefix);
    if (!index) return std::nullopt;
    return cache().lines[*index].substr(prefix.size());
}

std::optional<std::size_t> Svcard::getLineIndexOfPrefix(std::string_view prefix) const {
    makeLines();
    return findPrefix(cache().lines, prefix);
}

std::vector<std::pair<int, std::string>> Svcard::getWordsOfPrefix(std::string_view prefix) const {
    makeLines();
    std::vector<std::pair<int, std::string>> words;
    for (std::size_t i = 0; i < cache().lines.size(); ++i) {
        if (startsWithPrefix(cache().lines[i], prefix)) {
            words.emplace_back(static_cast<int>(i), cache().lines[i].substr(prefix.size()));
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

std::string Svcard::forEachLineAndName1(const std::function<void(std::string_view)>& visit) const {
    std::vector<RawLine>& raw = threadScratch().raw;
    splitRawLinesInto(rawText_, raw);
    std::string name = displayNameIn(rawText_, raw, valueForm());
    switch (pendingLines_) {
        case PendingLines::none:
            for (const std::string& line : cache().lines) visit(line);
            break;
        case PendingLines::split:
            // The lines forEachLine finds in place are those of the split.
            for (const RawLine& line : raw) visit(lineText(rawText_, line));
            break;
        case PendingLines::cleanedAndJoined: {
            LogicalLines logical;
            buildLogicalLines(rawText_, raw, logical);
            for (std::string_view line : logical.lines) visit(line);
            break;
        }
    }
    return name;
}

std::string Svcard::name1() const {
    std::vector<RawLine>& raw = threadScratch().raw;
    splitRawLinesInto(rawText_, raw);
    return displayNameIn(rawText_, raw, valueForm());
}

std::optional<std::string> Svcard::note() const { return _strip(getWordOfPrefix("NOTE")); }

std::string Svcard::formattedName() const {
    const std::vector<CardProperty> properties = parseProperties(rawText_, {"FN"});
    const CardProperty* formatted = firstNamed(properties, "FN");
    if (!formatted) return {};
    return std::string(trimmedWhiteSpace(oneLine(valueText(*formatted, valueForm()))));
}

std::string Svcard::noteText() const {
    const std::vector<CardProperty> properties = parseProperties(rawText_, {"NOTE"});
    const CardProperty* note = firstNamed(properties, "NOTE");
    return note ? valueText(*note, valueForm()) : std::string();
}

namespace {
const std::string kVersion21 = "2.1";
const std::string kVersion30 = "3.0";
const std::string kVersion40 = "4.0";
}  // namespace

const std::string& Svcard::version() const {
    switch (knownVersion_) {
        case KnownVersion::v21:
            return kVersion21;
        case KnownVersion::v30:
            return kVersion30;
        case KnownVersion::v40:
            return kVersion40;
        case KnownVersion::other:
            break;
    }
    return *otherVersion_.get();
}

void Svcard::setVersion(std::string version) {
    otherVersion_.reset();
    if (version == kVersion21) {
        knownVersion_ = KnownVersion::v21;
    } else if (version == kVersion30) {
        knownVersion_ = KnownVersion::v30;
    } else if (version == kVersion40) {
        knownVersion_ = KnownVersion::v40;
    } else {
        knownVersion_ = KnownVersion::other;
        *otherVersion_.make() = std::move(version);
    }
}

ValueForm Svcard::valueForm() const { return ValueForm::of(version(), textEscapes_); }

std::vector<TelephoneEntry> Svcard::typedTelephone() {
    makeLines();
    if (!cache().splitOfRawText) setLinesFromRawText();

    std::vector<TelephoneEntry> entries;
    for (std::size_t i = 0; i < cache().lines.size(); ++i) {
        const std::string_view line = cache().lines[i];
        if (!startsWithPrefix(line, "TEL")) continue;
        const std::string_view rest = line.substr(3);
        TelephoneEntry entry;
        entry.lineIndex = static_cast<int>(i);
        if (knownVersion_ == KnownVersion::v21 || knownVersion_ == KnownVersion::v30) {
            const std::size_t colon = rest.find(':');
            if (colon != std::string_view::npos) entry.number = rest.substr(colon + 1);
        } else if (knownVersion_ == KnownVersion::v40) {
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
        } else if (headerSays(rest, "QUOTED-PRINTABLE")) {
            entry.number = decodeQuotedPrintable(entry.number);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void Svcard::modifyName(const std::string& typed) {
    if (typed == name1()) return;
    const ValueForm form = valueForm();
    const std::vector<CardProperty> properties = parseProperties(rawText_, {"N", "FN"});
    const CardProperty* name = firstNamed(properties, "N");
    const CardProperty* formatted = firstNamed(properties, "FN");
    // A text that is no card at all (no name, no END line) gains nothing.
    if (!name && !formatted && !endLineStart()) return;

    std::string shown = oneLine(typed);
    const std::string trimmed(trimmedWhiteSpace(shown));
    if (trimmed.empty()) shown.clear();
    std::vector<std::string> parts = name ? valueParts(*name, form) : std::vector<std::string>{};
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    if (trimmed.empty()) {
        for (std::string& part : parts) part.clear();
    } else if (nameScriptOf(trimmed).onlyCjk()) {
        parts[0].clear();
        parts[1] = trimmed;
    } else {
        // The last word is the family name, the words before it the given names; a name of
        // one word is a given name.
        std::vector<std::string_view> words;
        std::size_t at = 0;
        while (at < trimmed.size()) {
            const std::size_t blank = whiteSpaceLength(trimmed, at);
            if (blank > 0) {
                at += blank;
                continue;
            }
            const std::size_t start = at;
            while (at < trimmed.size() && whiteSpaceLength(trimmed, at) == 0) ++at;
            words.push_back(std::string_view(trimmed).substr(start, at - start));
        }
        parts[0] = words.size() > 1 ? std::string(words.back()) : std::string();
        std::string given;
        for (std::size_t k = 0; k + (words.size() > 1 ? 1 : 0) < words.size(); ++k) {
            if (!given.empty()) given += ' ';
            given += words[k];
        }
        parts[1] = std::move(given);
    }

    PropertyValue nameValue{"N", PropertyValue::Kind::structured, parts, std::nullopt, {}};
    PropertyValue shownValue{"FN", PropertyValue::Kind::text, {shown}, std::nullopt, {}};
    const std::string_view lineBreak = lineBreakOf(rawText_);
    const std::string nameText = propertyText(nameValue, name, form, lineBreak);
    const std::string shownText = propertyText(shownValue, formatted, form, lineBreak);
    // A line replaced at the very end of a card without a last line break keeps having none.
    const auto fitted = [&](std::string text, const CardProperty& old) {
        if (trailingBreak(rawText_, old).empty()) text.resize(text.size() - lineBreak.size());
        return text;
    };
    std::vector<std::string> texts;
    std::vector<Edit> edits;
    if (name) {
        texts.push_back(fitted(nameText, *name));
        edits.push_back({name->begin, name->end, {}});
    }
    if (formatted) {
        texts.push_back(fitted(shownText, *formatted));
        edits.push_back({formatted->begin, formatted->end, {}});
    }
    // A missing line goes beside the other one: FN before N, N after FN; with neither, both
    // go before END:VCARD.
    if (!formatted && name) {
        texts.push_back(shownText);
        edits.push_back({name->begin, name->begin, {}});
    } else if (!name && formatted) {
        texts.push_back(trailingBreak(rawText_, *formatted).empty()
                            ? std::string(lineBreak) + fitted(nameText, *formatted)
                            : nameText);
        edits.push_back({formatted->end, formatted->end, {}});
    } else if (!name && !formatted) {
        texts.push_back(shownText + nameText);
        const std::size_t end = *endLineStart();
        edits.push_back({end, end, {}});
    }
    for (std::size_t k = 0; k < edits.size(); ++k) edits[k].text = texts[k];
    rawText_ = applyEdits(rawText_, edits);
    textChanged();
}

std::optional<std::size_t> Svcard::endLineStart() const {
    std::vector<RawLine> raw = splitRawLines(rawText_);
    for (const RawLine& line : raw) {
        if (lineText(rawText_, line).starts_with(kEndMarker)) return line.begin;
    }
    return std::nullopt;
}

std::vector<CardProperty> Svcard::properties() const { return parseProperties(rawText_); }

bool Svcard::setProperty(std::size_t index, const PropertyValue& value) {
    const std::vector<CardProperty> all = properties();
    if (index >= all.size()) return false;
    const CardProperty& old = all[index];
    if (value.empty()) {
        rawText_.erase(old.begin, old.end - old.begin);
        textChanged();
        return true;
    }
    const std::string_view lineBreak = lineBreakOf(rawText_);
    std::string text = propertyText(value, &old, valueForm(), lineBreak);
    // The last line keeps the line break it had (none at the end of a card without one).
    if (trailingBreak(rawText_, old).empty() && text.ends_with(lineBreak))
        text.resize(text.size() - lineBreak.size());
    rawText_.replace(old.begin, old.end - old.begin, text);
    textChanged();
    return true;
}

bool Svcard::addProperty(const PropertyValue& value) {
    if (value.empty()) return false;
    const std::vector<CardProperty> all = properties();
    const std::string_view lineBreak = lineBreakOf(rawText_);
    const std::string text = propertyText(value, nullptr, valueForm(), lineBreak);
    // After the last property of the same name (and the lines of its group), else before
    // END:VCARD; a card cut off before its END line gets one.
    std::optional<std::size_t> after;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name != value.name) continue;
        std::size_t last = i;
        if (!all[i].group.empty()) {
            for (std::size_t k = i + 1; k < all.size(); ++k) {
                if (equalsIgnoringCase(all[k].group, all[i].group)) last = k;
            }
        }
        after = last;
    }
    if (after) {
        const CardProperty& previous = all[*after];
        std::string inserted = text;
        if (trailingBreak(rawText_, previous).empty()) {
            inserted = std::string(lineBreak) + text.substr(0, text.size() - lineBreak.size());
        }
        rawText_.insert(previous.end, inserted);
    } else if (const std::optional<std::size_t> end = endLineStart()) {
        rawText_.insert(*end, text);
    } else {
        if (!rawText_.empty() && rawText_.back() != '\n' && rawText_.back() != '\r')
            rawText_ += lineBreak;
        rawText_ += text;
        rawText_ += kEndMarker;
    }
    textChanged();
    return true;
}

bool Svcard::removeProperty(std::size_t index) { return setProperty(index, PropertyValue{}); }

std::optional<std::size_t> Svcard::firstPropertyIndex(std::string_view name) const {
    const std::vector<CardProperty> all = parseProperties(rawText_, {name});
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name == name) return i;
    }
    return std::nullopt;
}

void Svcard::modifyNote(const std::string& text) {
    if (text == noteText()) return;
    const std::optional<std::size_t> index = firstPropertyIndex("NOTE");
    const PropertyValue value{"NOTE", PropertyValue::Kind::text, {text}, std::nullopt, {}};
    if (index) {
        setProperty(*index, value);
    } else {
        addProperty(value);
    }
}

bool Svcard::modifyPhone(int index, const std::string& number) {
    makeLines();
    if (index < 0 || static_cast<std::size_t>(index) >= cache().lines.size()) return false;
    // The property whose first line the element stands for gets the number; every other
    // line keeps its bytes.
    const LineSpan span = spanOfLine(static_cast<std::size_t>(index));
    const std::vector<RawLine> raw = splitRawLines(rawText_);
    if (span.first <= span.last && span.first < raw.size()) {
        const std::vector<CardProperty> all = properties();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].begin != raw[span.first].begin) continue;
            // The number as it reads already (a field left as it was) changes nothing.
            std::string current = decodedValue(all[i]);
            if (startsWithPrefix(current, "tel:")) current.erase(0, 4);
            if (current == number && !number.empty()) return true;
            setProperty(i, PropertyValue{
                               all[i].name, PropertyValue::Kind::raw, {number}, std::nullopt, {}});
            return true;
        }
    }
    // A line that starts no property: its text after the first ":" is replaced.
    std::string& line = cache().lines[static_cast<std::size_t>(index)];
    line.resize(std::min(line.find(':'), line.size()));
    line += ':';
    line += number;
    setRawTextFromLines();
    return true;
}

void Svcard::textChanged() {
    lineCache_.reset();
    pendingLines_ = PendingLines::split;
}

void Svcard::modifyInfo(const std::string& text) {
    makeLines();
    std::optional<std::size_t> index = findPrefix(cache().lines, "NOTE");
    if (!index) {
        // The empty NOTE line goes before the END line; a text whose only "END:VCARD" stands
        // inside another line first gets an END line of its own, so that the NOTE line is
        // sure to start a line.
        if (!hasLineStartingWith(rawText_, kEndMarker)) rawText_ += "\nEND:VCARD";
        std::string noteAndEnd(kEmptyNoteLine);
        noteAndEnd += "\nEND:VCARD";
        rawText_ = replaceAll(rawText_, kEndMarker, noteAndEnd);
        setLinesFromRawText();
        index = findPrefix(cache().lines, "NOTE");
        if (!index) return;
    }
    std::string& line = cache().lines[*index];
    line.resize(std::min(line.find(':'), line.size()));
    line += ':';
    line += text;
    setRawTextFromLines();
}

void Svcard::insertLine(std::size_t index, const std::string& line) {
    makeLines();
    if (!cache().splitOfRawText) setLinesFromRawText();
    cache().lines.insert(
        cache().lines.begin() + static_cast<std::ptrdiff_t>(std::min(index, cache().lines.size())),
        line);
    setRawTextFromLines();
}

void Svcard::setLinesFromRawText() {
    cache().lines = splitLines(rawText_);
    cache().spans.clear();
    cache().splitOfRawText = true;
    pendingLines_ = PendingLines::none;
}

// Joins cache().lines with line feeds and makes sure the text has an END line. cache().lines keeps
// its elements; where an element holds line breaks itself, cache().spans records which raw lines it
// became.
void Svcard::setRawTextFromLines() {
    std::size_t size = kEndMarker.size() + 1;
    for (const std::string& line : cache().lines) size += line.size() + 1;
    std::string text;
    text.reserve(size);
    std::vector<std::size_t> starts;
    starts.reserve(cache().lines.size());
    bool breaksInside = false;
    for (std::size_t i = 0; i < cache().lines.size(); ++i) {
        if (i > 0) text += '\n';
        starts.push_back(text.size());
        text += cache().lines[i];
        breaksInside = breaksInside || holdsLineBreak(cache().lines[i]);
    }
    const std::size_t joinedSize = text.size();
    if (text.find(kEndMarker) == std::string::npos) text += "\nEND:VCARD";
    rawText_ = std::move(text);
    cache().splitOfRawText = false;
    cache().spans.clear();
    if (!breaksInside) return;

    // Element i stands for the raw lines that begin between its start and the next one's.
    const std::vector<RawLine> raw = splitRawLines(rawText_);
    cache().spans.resize(cache().lines.size());
    std::size_t r = 0;
    for (std::size_t i = 0; i < cache().lines.size(); ++i) {
        const std::size_t limit = i + 1 < starts.size() ? starts[i + 1] : joinedSize + 1;
        while (r < raw.size() && raw[r].begin < starts[i]) ++r;
        const std::size_t first = r;
        while (r < raw.size() && raw[r].begin < limit) ++r;
        cache().spans[i] = r > first ? LineSpan{first, r - 1} : LineSpan{1, 0};
    }
}

Svcard::LineSpan Svcard::spanOfLine(std::size_t index) const {
    if (cache().spans.empty()) return {index, index};
    return index < cache().spans.size() ? cache().spans[index] : LineSpan{1, 0};
}

}  // namespace qf
