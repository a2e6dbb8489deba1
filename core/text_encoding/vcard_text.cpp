#include "text_encoding/vcard_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "parallel.h"
#include "text_encoding/line_scan.h"
#include "text_encoding/reading_score.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

constexpr std::string_view kMarker = "BEGIN:VCARD";

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

bool containsIgnoringCase(std::string_view text, std::string_view what) {
    if (what.empty() || text.size() < what.size()) return what.empty();
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
        if (equalsIgnoringCase(text.substr(i, what.size()), what)) return true;
    }
    return false;
}

// The number of bytes a UTF-8 sequence with this first byte has; 0 for a continuation byte
// or a byte that starts none.
int sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

#if defined(__SSE2__)
// The "=" among the sixteen bytes of block (read at p) whose byte before is a "T" or "t", as
// bits: only there can a "CHARSET=" end. The byte before the first is p[-1], unless p is the
// text's start.
template <typename Byte>
unsigned charsetEnds(__m128i block, const Byte* p, const Byte* begin) {
    const unsigned equals =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('='))));
    const unsigned ts = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(0x20)), _mm_set1_epi8('t'))));
    const unsigned before = p > begin && (p[-1] | 0x20) == 't' ? 1u : 0u;
    return equals & ((ts << 1) | before);
}
#endif

// Calls found with the value of every "CHARSET=" parameter of text (written in upper case,
// lower case or with a capital): those written "?HARSET=" first, then those written
// "?harset=", each in the order of the text. One pass looks at the "=" whose byte before is a
// "T" or "t", sixteen bytes at a time where the machine allows (quoted-printable text is full
// of "="), and reads each name while its bytes are at hand.
template <typename Found>
void forEachCharsetValue(std::string_view text, Found found) {
    std::vector<std::string_view> upperValues, lowerValues;
    const auto look = [&](std::size_t at) {
        if (at < 7 || upper(text[at - 7]) != 'C') return;
        const std::string_view tail = text.substr(at - 6, 6);
        const bool upperTail = tail == "HARSET";
        if (!upperTail && tail != "harset") return;
        std::size_t end = at + 1;
        while (end < text.size() && text[end] != ';' && text[end] != ':' && text[end] != '\n' &&
               text[end] != '\r') {
            ++end;
        }
        (upperTail ? upperValues : lowerValues).push_back(text.substr(at + 1, end - at - 1));
    };
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        for (unsigned hit = charsetEnds(block, p, begin); hit; hit &= hit - 1) {
            look(static_cast<std::size_t>(p - begin) +
                 static_cast<std::size_t>(std::countr_zero(hit)));
        }
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '=' && p > begin && (p[-1] | 0x20) == 't') {
            look(static_cast<std::size_t>(p - begin));
        }
    }
    for (const std::vector<std::string_view>* values : {&upperValues, &lowerValues}) {
        for (const std::string_view value : *values) {
            if (!found(value)) return;
        }
    }
}

// True when the "=" at text[at] ends a "CHARSET=" parameter whose value names no UTF-8.
bool otherCharsetAt(std::string_view text, std::size_t at) {
    if (at < 7 || !equalsIgnoringCase(text.substr(at - 7, 7), "CHARSET")) return false;
    std::size_t end = at + 1;
    while (end < text.size() && text[end] != ';' && text[end] != ':' && text[end] != '\n' &&
           text[end] != '\r') {
        ++end;
    }
    return !isUtf8Name(text.substr(at + 1, end - at - 1));
}

// isValidUtf8NotingCharsets for the bytes [from, to) of text, where from is 0 or follows a
// line feed (which no UTF-8 sequence holds, so a share checks as it would in the whole text).
bool isValidUtf8NotingCharsetsIn(std::string_view text, std::size_t from, std::size_t to,
                                 bool& other) {
#if !defined(__SSE2__)
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kEquals = kOnes * '=';
#endif
    other = false;
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = begin + from;
    const auto* end = begin + to;
    while (p < end) {
#if defined(__SSE2__)
        // ASCII sixteen bytes at a time; only the "=" that may end "CHARSET=" are looked at.
        while (end - p >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(block) != 0) break;
            for (unsigned found = other ? 0 : charsetEnds(block, p, begin); found;
                 found &= found - 1) {
                if (otherCharsetAt(text, static_cast<std::size_t>(p - begin) +
                                             static_cast<std::size_t>(std::countr_zero(found)))) {
                    other = true;
                }
            }
            p += 16;
        }
#else
        // ASCII eight bytes at a time; a word holding "=" is looked at where it holds one.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (word & kHigh) break;
            const std::uint64_t eq = word ^ kEquals;
            for (std::uint64_t found = other ? 0 : (eq - kOnes) & ~eq & kHigh; found;
                 found &= found - 1) {
                const std::size_t at =
                    static_cast<std::size_t>(p - begin) + std::countr_zero(found) / 8;
                if (text[at] == '=' && otherCharsetAt(text, at)) other = true;
            }
            p += 8;
        }
#endif
        if (p >= end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c == '=' && !other && otherCharsetAt(text, static_cast<std::size_t>(p - begin))) {
                other = true;
            }
            ++p;
            continue;
        }
        const int length = sequenceLength(c);
        if (length < 2 || end - p < length) return false;
        unsigned char low = 0x80, high = 0xBF;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += length;
    }
    return true;
}

}  // namespace

bool isValidUtf8NotingCharsets(std::string_view text, bool& other, unsigned parts) {
    constexpr std::size_t kBytesPerThread = std::size_t{1} << 22;
    if (parts == 0) parts = parallel::partsFor(text.size(), kBytesPerThread);
    std::vector<std::size_t> cuts{0};
    for (unsigned part = 1; part < parts; ++part) {
        const std::size_t lineFeed =
            text.find('\n', std::max(cuts.back(), text.size() * part / parts));
        if (lineFeed == std::string_view::npos) break;
        cuts.push_back(lineFeed + 1);
    }
    cuts.push_back(text.size());
    const unsigned shares = static_cast<unsigned>(cuts.size() - 1);
    std::vector<char> valid(shares, 0), others(shares, 0);
    parallel::run(shares, [&](unsigned share) {
        bool found = false;
        valid[share] = isValidUtf8NotingCharsetsIn(text, cuts[share], cuts[share + 1], found);
        others[share] = found;
    });
    other = std::find(others.begin(), others.end(), 1) != others.end();
    return std::find(valid.begin(), valid.end(), 0) == valid.end();
}

namespace {

std::vector<std::string> declaredCharsets(std::string_view text) {
    std::vector<std::string> names;
    forEachCharsetValue(text, [&names](std::string_view value) {
        if (isUtf8Name(value)) return true;  // the usual case, told without a copy
        std::string name = normalEncodingName(value);
        if (!isUtf8Name(name) && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
        return true;
    });
    return names;
}

// True when text ends inside a UTF-8 sequence: its last lead byte wants more bytes than follow.
bool endsInsideSequence(std::string_view text) {
    std::size_t continuation = 0;
    for (std::size_t i = text.size(); i > 0 && continuation < 4; --i) {
        const auto c = static_cast<unsigned char>(text[i - 1]);
        if ((c & 0xC0) == 0x80) {
            ++continuation;
            continue;
        }
        const int length = sequenceLength(c);
        return length > 1 && static_cast<std::size_t>(length) > continuation + 1;
    }
    return false;
}

// Whether the first fault of bytes read as UTF-8 is a character cut by a line break: only
// then can joining the folds inside characters make them valid, so that a file in another
// encoding is not read once more for folds.
bool firstFaultIsALineBreak(std::string_view bytes) {
    const std::size_t fault = firstInvalidUtf8(bytes);
    if (fault == std::string_view::npos) return false;
    const auto length =
        static_cast<std::size_t>(sequenceLength(static_cast<unsigned char>(bytes[fault])));
    for (std::size_t i = fault + 1; i < bytes.size() && i < fault + length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' || c == '\n') return true;
        if ((c & 0xC0) != 0x80) return false;
    }
    return false;
}

// Joins the folds (a line break and one space or tab) that cut a UTF-8 character in two.
std::optional<std::string> joinFoldsInsideCharacters(std::string_view bytes) {
    std::string out;
    bool joined = false;
    std::size_t copied = 0;
    const char* const begin = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        i = static_cast<std::size_t>(findLineBreak(begin + i, begin + bytes.size()) - begin);
        if (i == bytes.size()) break;
        const char c = bytes[i];
        std::size_t breakEnd = i + 1;
        if (c == '\r' && breakEnd < bytes.size() && bytes[breakEnd] == '\n') ++breakEnd;
        if (breakEnd >= bytes.size() || (bytes[breakEnd] != ' ' && bytes[breakEnd] != '\t')) {
            i = breakEnd - 1;
            continue;
        }
        if (endsInsideSequence(bytes.substr(0, i))) {
            out.append(bytes.substr(copied, i - copied));
            copied = breakEnd + 1;
            joined = true;
        }
        i = breakEnd;
    }
    if (!joined) return std::nullopt;
    out.append(bytes.substr(copied));
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Quoted-printable decoding of a value whose soft line breaks are already removed.
std::string decodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Quoted-printable encoding on one line: bytes beyond ASCII, control characters, "=" and a
// space at the very end (which a reader drops as padding) as "=XX" with upper-case digits,
// everything else as it is.
std::string encodeQuotedPrintable(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || c < 0x20 || c == '=' || c == 0x7F || (c == ' ' && i + 1 == bytes.size())) {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

// The line as a quoted-printable reader takes it: one space or tab at its end is padding
// that some writers add, not part of the value.
std::string_view withoutPadding(std::string_view line) {
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
}

// True when the line starts a property of its own (a name, perhaps with a group, followed by
// ":" or ";", as "TEL;CELL:..." and "END:VCARD" do), which the card reader never takes as the
// continuation of the line before, even after a soft line break.
bool startsProperty(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() &&
           ((line[i] >= 'A' && line[i] <= 'Z') || (line[i] >= 'a' && line[i] <= 'z') ||
            (line[i] >= '0' && line[i] <= '9') || line[i] == '-' || line[i] == '.')) {
        ++i;
    }
    return i > 0 && i < line.size() && (line[i] == ':' || line[i] == ';');
}

struct Head {
    std::string_view name;
    std::vector<std::string_view> params;
    std::optional<std::size_t> charset;  // index into params
    bool quotedPrintable = false;
    bool base64 = false;
};

// Fills h (its params' room reused from line to line) with the parts of head.
void parseHead(std::string_view head, Head& h) {
    h.name = {};
    h.params.clear();
    h.charset.reset();
    h.quotedPrintable = false;
    h.base64 = false;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] != ';') continue;
        const std::string_view piece = head.substr(start, i - start);
        start = i + 1;
        if (first) {
            h.name = piece;
            first = false;
            continue;
        }
        const std::size_t eq = piece.find('=');
        const std::string_view key = eq == std::string_view::npos ? "" : piece.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? piece : piece.substr(eq + 1);
        if (equalsIgnoringCase(key, "CHARSET")) h.charset = h.params.size();
        if (key.empty() || equalsIgnoringCase(key, "ENCODING")) {
            if (equalsIgnoringCase(value, "QUOTED-PRINTABLE")) h.quotedPrintable = true;
            if (equalsIgnoringCase(value, "BASE64") || equalsIgnoringCase(value, "B")) {
                h.base64 = true;
            }
        }
        h.params.push_back(piece);
    }
}

std::string_view charsetValue(std::string_view param) { return param.substr(param.find('=') + 1); }

// The head with its CHARSET parameter saying UTF-8 (added after the name when there is none).
std::string utf8Head(const Head& h) {
    std::string out(h.name);
    if (!h.charset) out += ";CHARSET=UTF-8";
    for (std::size_t k = 0; k < h.params.size(); ++k) {
        out += ';';
        if (h.charset == k) {
            out += h.params[k].substr(0, h.params[k].find('=') + 1);
            out += "UTF-8";
        } else {
            out += h.params[k];
        }
    }
    return out;
}

struct Line {
    std::string_view content;     // without its terminator
    std::string_view terminator;  // "\r\n", "\n", "\r" or empty at the end
};

Line lineAt(std::string_view text, std::size_t at) {
    const char* const begin = text.data();
    const std::size_t end =
        static_cast<std::size_t>(findLineBreak(begin + at, begin + text.size()) - begin);
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n' && (next == end || text[end] == '\r')) ++next;
    return {text.substr(at, end - at), text.substr(end, next - end)};
}

}  // namespace

namespace {

// rewriteValuesAsUtf8 of text into out; false, with out untouched, when no line changes.
// The unchanged runs of lines are copied as they are met.
bool rewriteInto(std::string_view text, std::string_view fileEncoding, std::string& out) {
    const bool converted = !isUtf8Name(fileEncoding);
    // UTF-16 and UTF-32 files were converted whole; their quoted-printable bytes are no UTF-16.
    const bool qpInFileEncoding =
        converted && !normalEncodingName(fileEncoding).starts_with("UTF-");
    out.clear();
    std::size_t kept = 0;  // text before this is in out (or unchanged, while out is empty)
    bool changed = false;
    // Puts the line [at, end) of the text in out as replacement.
    const auto replace = [&](std::size_t at, std::size_t end, std::string_view replacement) {
        if (!changed) out.reserve(text.size() + text.size() / 8);
        changed = true;
        out.append(text.substr(kept, at - kept));
        out += replacement;
        kept = end;
    };
    Head head;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const Line current = lineAt(text, at);
        const std::size_t next = at + current.content.size() + current.terminator.size();
        const std::size_t colon = current.content.find(':');
        // Only a head that names a character set or quoted-printable may need rewriting.
        const std::string_view headText = current.content.substr(0, colon);
        if (colon == std::string_view::npos || (!containsIgnoringCase(headText, "CHARSET") &&
                                                !containsIgnoringCase(headText, "QUOTED"))) {
            at = next;
            continue;
        }
        parseHead(headText, head);
        const std::optional<std::string_view> declared =
            head.charset ? std::optional(charsetValue(head.params[*head.charset])) : std::nullopt;
        const bool declaresOther = declared && !isUtf8Name(*declared);

        if (head.quotedPrintable && (declaresOther || (!declared && qpInFileEncoding))) {
            // The value with its soft line breaks ("=" at the end of a line) joined, read as
            // the card reader reads its UTF-8 twin: an "=" that ends the value stands for
            // nothing, and the line after it belongs to the value only when it starts no
            // property of its own.
            std::string value(withoutPadding(current.content.substr(colon + 1)));
            std::string_view terminator = current.terminator;
            std::size_t end = next;
            while (value.ends_with('=')) {
                value.pop_back();
                if (terminator.empty() || end >= text.size()) break;
                const Line more = lineAt(text, end);
                if (startsProperty(more.content)) break;
                value += withoutPadding(more.content);
                terminator = more.terminator;
                end += more.content.size() + more.terminator.size();
            }
            const std::string bytes = decodeQuotedPrintable(value);
            std::string utf8;
            const bool already = !declared && isValidUtf8(bytes);
            if (!already && convertToUtf8(bytes, declared ? *declared : fileEncoding, utf8)) {
                line = utf8Head(head);
                line += ':';
                line += encodeQuotedPrintable(utf8);
                line += terminator;
                replace(at, end, line);
                at = end;
                continue;
            }
        } else if (declaresOther && converted && !head.base64) {
            // An 8-bit value, converted with the whole file.
            line = utf8Head(head);
            line.append(text.substr(at + colon, next - at - colon));
            replace(at, next, line);
            at = next;
            continue;
        }
        at = next;
    }
    if (!changed) return false;
    out.append(text.substr(kept));
    return true;
}

// A text this long is rewritten in shares, one per core.
constexpr std::size_t kRewriteShare = std::size_t{4} << 20;

// rewriteValuesAsUtf8 of a text it may take: when no line changes, the text itself comes back
// without a copy. A long text is rewritten in shares that start at a "BEGIN:VCARD" line, on
// every core: a value never runs on over such a line, so each share reads as in the whole.
std::string rewrittenAsUtf8(std::string&& owned, std::string_view fileEncoding) {
    const std::string_view text = owned;
    const unsigned parts = parallel::partsFor(text.size(), kRewriteShare);
    std::vector<std::string_view> shares;
    std::size_t start = 0;
    for (unsigned part = 1; part < parts; ++part) {
        const std::size_t cut =
            text.find("\nBEGIN:VCARD", std::max(start, text.size() * part / parts));
        if (cut == std::string_view::npos) break;
        shares.push_back(text.substr(start, cut + 1 - start));
        start = cut + 1;
    }
    shares.push_back(text.substr(start));
    std::vector<std::string> rewritten(shares.size());
    std::vector<char> changed(shares.size(), 0);
    parallel::run(static_cast<unsigned>(shares.size()), [&](unsigned part) {
        changed[part] = rewriteInto(shares[part], fileEncoding, rewritten[part]);
    });
    if (std::find(changed.begin(), changed.end(), 1) == changed.end()) return std::move(owned);
    if (shares.size() == 1) return std::move(rewritten.front());
    std::size_t size = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        size += changed[i] ? rewritten[i].size() : shares[i].size();
    }
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (changed[i]) {
            out += rewritten[i];
            std::string().swap(rewritten[i]);
        } else {
            out += shares[i];
        }
    }
    return out;
}

}  // namespace

namespace {

// The character set a property's head names with CHARSET, or empty.
std::string_view declaredCharsetOf(std::string_view head) {
    std::size_t at = 0;
    while ((at = head.find(';', at)) != std::string_view::npos) {
        ++at;
        const std::size_t end = std::min(head.find(';', at), head.size());
        const std::string_view param = head.substr(at, end - at);
        if (param.size() > 8 && equalsIgnoringCase(param.substr(0, 8), "CHARSET=")) {
            return param.substr(8);
        }
    }
    return {};
}

bool holdsEightBit(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A file that declares several character sets (CHARSET=KOI8-R on one line, CHARSET=BIG5 on
// another), read property by property: the lines of a property (its first line and the folded
// ones after it) in the set its head declares, those of a property that declares none in the
// file's own set, decided on them alone (the declared set in which they read best, else as any
// file's). fileEncoding is that set. Nothing when a line is not valid in its set.
std::optional<std::string> convertPropertyByProperty(std::string_view bytes,
                                                     const std::vector<std::string>& declared,
                                                     std::string& fileEncoding) {
    struct Piece {
        std::size_t at = 0;
        std::size_t size = 0;
        std::string_view charset;  // empty: the file's own
    };
    std::vector<Piece> pieces;
    std::string undeclared;
    std::string_view charset;
    for (std::size_t at = 0; at < bytes.size();) {
        const Line line = lineAt(bytes, at);
        const std::size_t size = line.content.size() + line.terminator.size();
        const bool folded =
            !line.content.empty() && (line.content[0] == ' ' || line.content[0] == '\t');
        if (!folded) {
            const std::size_t colon = line.content.find(':');
            charset = declaredCharsetOf(line.content.substr(0, colon));
        }
        if (holdsEightBit(line.content)) {
            pieces.push_back({at, line.content.size(), charset});
            if (charset.empty()) {
                undeclared += line.content;
                undeclared += '\n';
            }
        }
        at += size;
    }
    fileEncoding = declared.front();
    if (!undeclared.empty()) {
        // The declared set in which they read best.
        double best = 0;
        bool found = false;
        std::string text;
        const std::size_t eightBit = static_cast<std::size_t>(
            std::count_if(undeclared.begin(), undeclared.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
        for (const std::string& name : declared) {
            if (!convertToUtf8(undeclared, name, text)) continue;
            const double score = readingScore(text, eightBit);
            if (!found || score > best) fileEncoding = name;
            best = found ? std::max(best, score) : score;
            found = true;
        }
        if (!found) {
            DecodedText decided = decodeToUtf8(std::move(undeclared));
            if (!decided.ok) return std::nullopt;
            fileEncoding = decided.encoding;
        }
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t copied = 0;
    std::string converted;
    for (const Piece& piece : pieces) {
        out.append(bytes.substr(copied, piece.at - copied));
        const std::string_view content = bytes.substr(piece.at, piece.size);
        const std::string_view name =
            piece.charset.empty() ? std::string_view(fileEncoding) : piece.charset;
        if (isUtf8Name(name)) {
            if (!isValidUtf8(content)) return std::nullopt;
            out += content;
        } else {
            if (!convertToUtf8(content, name, converted)) return std::nullopt;
            out += converted;
        }
        copied = piece.at + piece.size;
    }
    out.append(bytes.substr(copied));
    return out;
}

// True when the names stand for more than one character set (GBK and GB2312 are one).
bool severalCharsets(const std::vector<std::string>& declared) {
    for (std::size_t i = 1; i < declared.size(); ++i) {
        if (!sameEncoding(declared[0], declared[i])) return true;
    }
    return false;
}

}  // namespace

std::string rewriteValuesAsUtf8(std::string_view text, std::string_view fileEncoding) {
    return rewrittenAsUtf8(std::string(text), fileEncoding);
}

namespace {

// The last steps of decodeVcardText, on its decoded text: the values rewritten as UTF-8.
DecodedText finishedVcardText(DecodedText result) {
    if (!result.ok) return result;
    if (result.encoding == "UTF-8") {
        bool other = false;
        isValidUtf8NotingCharsets(result.text, other);
        if (other) result.text = rewrittenAsUtf8(std::move(result.text), result.encoding);
        return result;
    }
    if (!containsIgnoringCase(result.text, kMarker)) {
        DecodedText wrong;
        wrong.problem = DecodeProblem::wrongContent;
        wrong.message = "The file is no vCard file or it is damaged";
        return wrong;
    }
    result.text = rewrittenAsUtf8(std::move(result.text), result.encoding);
    return result;
}

}  // namespace

DecodedText decodeVcardText(std::string bytes, std::string_view forcedEncoding) {
    DecodedText result;
    if (!forcedEncoding.empty()) {
        result = decodeToUtf8(std::move(bytes), forcedEncoding);
    } else {
        // The usual case first: UTF-8 (with or without mark), read in one pass and not copied.
        const bool mark = bytes.starts_with("\xEF\xBB\xBF");
        const std::string_view body = std::string_view(bytes).substr(mark ? 3 : 0);
        bool other = false;
        if (body.substr(0, 64).find('\0') == std::string_view::npos &&
            isValidUtf8NotingCharsets(body, other)) {
            if (mark) bytes.erase(0, 3);
            result.ok = true;
            result.encoding = "UTF-8";
            result.text = other ? rewrittenAsUtf8(std::move(bytes), "UTF-8") : std::move(bytes);
            return result;
        }
        result = decodeUnambiguous(bytes);
        if (result.problem != DecodeProblem::none) return result;
        if (!result.ok) {
            if (std::optional<std::string> joined =
                    firstFaultIsALineBreak(bytes) ? joinFoldsInsideCharacters(bytes) : std::nullopt;
                joined && isValidUtf8(*joined)) {
                result.ok = true;
                result.text = std::move(*joined);
                result.encoding = "UTF-8";
            }
        }
        if (!result.ok) {
            // Bytes that hold no card are no vCard file, whatever their encoding.
            if (!containsIgnoringCase(bytes, kMarker)) {
                result.problem = DecodeProblem::wrongContent;
                result.message = "The file is no vCard file or it is damaged";
                return result;
            }
            const std::vector<std::string> declared = declaredCharsets(bytes);
            std::string fileEncoding;
            if (std::optional<std::string> text;
                severalCharsets(declared) &&
                (text = convertPropertyByProperty(bytes, declared, fileEncoding))) {
                result.ok = true;
                result.text = rewrittenAsUtf8(std::move(*text), fileEncoding);
                result.encoding = fileEncoding;
                return result;
            }
            result = decodeToUtf8(std::move(bytes), {}, declared);
        }
    }
    return finishedVcardText(std::move(result));
}

std::optional<DecodedText> decodeVcardView(std::string_view bytes) {
    std::optional<DecodedText> result;
    // The steps of decodeVcardText, each of which gives nothing here where the text would be
    // the bytes themselves or where they stand in the way of the ones after.
    if (firstFaultIsALineBreak(bytes) || !containsIgnoringCase(bytes, kMarker)) return result;
    const std::vector<std::string> declared = declaredCharsets(bytes);
    if (severalCharsets(declared)) return result;
    result = decodeConvertedView(bytes, declared);
    if (!result || !result->ok) return std::nullopt;
    result = finishedVcardText(std::move(*result));
    if (!result->ok) return std::nullopt;
    return result;
}

}  // namespace qf
