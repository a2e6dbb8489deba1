/*
 * Works out a card's identity on a CardDAV server. forEachUnfoldedLine joins continuation lines
 * and drops empty ones; canonicalCardText and uidOf use it and stop at the END line.
 * serverCardText walks the raw lines itself, without unfolding, to build the text a server stores.
 * addUid edits a Svcard through insertLine, and resourceNameForUid percent-encodes a UID into a
 * file name.
 */
#include "carddav/card_identity.h"

#include <vector>

#include "text_encoding/line_scan.h"

namespace qf::carddav {

namespace {

constexpr std::string_view kBegin = "BEGIN:VCARD";
constexpr std::string_view kEnd = "END:VCARD";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Equal sizes turn the prefix test into a whole-word comparison.
bool equalsIgnoringCase(std::string_view line, std::string_view word) {
    return line.size() == word.size() && startsWithPrefix(line, word);
}

// Calls visit with every unfolded line of text that is not empty, in order, until visit
// returns false. A line that begins with a space or a tab continues the one before it, less
// that one blank.
template <typename Visit>
void forEachUnfoldedLine(std::string_view text, Visit visit) {
    std::string line;
    bool haveLine = false;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        const char* lineEnd = findLineBreak(at, end);
        const std::string_view raw(at, static_cast<std::size_t>(lineEnd - at));
        // A CR followed by LF is stepped over as one break, so both bytes are skipped together.
        if (lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ++lineEnd;
        at = lineEnd < end ? lineEnd + 1 : end;
        // A continuation joins only when an earlier line exists; a first line led by a blank is
        // taken as a line of its own, blank included.
        if (!raw.empty() && isBlank(raw.front()) && haveLine) {
            line.append(raw.substr(1));
            continue;
        }
        // An empty line neither completes the pending line nor breaks folding: a continuation
        // after it still joins the line before.
        if (raw.empty()) continue;
        // A line reaches visit only once the next non-continuation line shows it is complete;
        // false stops the scan before the rest is read.
        if (haveLine && !visit(std::string_view(line))) return;
        line.assign(raw);
        haveLine = true;
    }
    // The last pending line is delivered here; its return value no longer matters.
    if (haveLine) visit(std::string_view(line));
}

// The property name of an unfolded line, without its group: "item1.TEL;TYPE=CELL:1" gives
// "TEL".
std::string_view propertyName(std::string_view line) {
    const std::size_t nameEnd = line.find_first_of(":;");
    std::string_view name = line.substr(0, nameEnd);
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
    }
    return trimmed(name);
}

}  // namespace

std::string canonicalCardText(std::string_view cardText) {
    std::string out;
    out.reserve(cardText.size());
    bool first = true;
    forEachUnfoldedLine(cardText, [&](std::string_view line) {
        // Only the very first unfolded line can be the dropped BEGIN marker; a later BEGIN line
        // stays as content.
        if (first && equalsIgnoringCase(trimmed(line), kBegin)) {
            first = false;
            return true;
        }
        first = false;
        out.append(line);
        out.push_back('\n');
        // The END line itself is written and then the scan stops, so text after it never affects
        // the comparison.
        return !equalsIgnoringCase(trimmed(line), kEnd);
    });
    return out;
}

bool sameCard(std::string_view a, std::string_view b) {
    return canonicalCardText(a) == canonicalCardText(b);
}

std::optional<std::string> uidOf(std::string_view cardText) {
    std::optional<std::string> uid;
    forEachUnfoldedLine(cardText, [&](std::string_view line) {
        if (equalsIgnoringCase(trimmed(line), kEnd)) return false;
        // propertyName drops the group, so "item1.UID:x" matches too.
        if (!equalsIgnoringCase(propertyName(line), "UID")) return true;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!value.empty()) uid = std::string(value);
        // Returning value.empty() keeps scanning past an empty UID, so the first non-empty UID
        // before END wins.
        return value.empty();
    });
    return uid;
}

void addUid(Svcard& card, std::string_view uid) {
    // Searches a fresh split of the text, the same indexing insertLine uses, so place indexes the
    // same lines.
    const std::vector<std::string> lines = splitLines(card.textView());
    std::size_t place = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (equalsIgnoringCase(trimmed(lines[i]), kEnd)) {
            place = i;
            break;
        }
    }
    card.insertLine(place, "UID:" + std::string(uid));
}

std::string serverCardText(std::string_view cardText) {
    std::string out;
    out.reserve(cardText.size() + cardText.size() / 16 + kBegin.size() + 2);
    out.append(kBegin).append("\r\n");
    bool first = true;
    bool ended = false;
    const char* at = cardText.data();
    const char* const end = at + cardText.size();
    while (at < end && !ended) {
        const char* lineEnd = findLineBreak(at, end);
        const std::string_view line(at, static_cast<std::size_t>(lineEnd - at));
        if (lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ++lineEnd;
        at = lineEnd < end ? lineEnd + 1 : end;
        if (line.empty()) continue;
        // A text that still holds its own marker line does not get a second one.
        if (first && equalsIgnoringCase(trimmed(line), kBegin)) {
            first = false;
            continue;
        }
        first = false;
        out.append(line).append("\r\n");
        ended = equalsIgnoringCase(trimmed(line), kEnd);
    }
    // A text cut off before END:VCARD still gets a closing line.
    if (!ended) out.append(kEnd).append("\r\n");
    return out;
}

std::string resourceNameForUid(std::string_view uid) {
    if (uid.empty()) return "card.vcf";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(uid.size() + 4);
    for (const char c : uid) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            name.push_back(c);
        } else {
            name.push_back('%');
            // A space (0x20) becomes "%20": the UID "a b" gives "a%20b.vcf".
            name.push_back(kHex[byte >> 4]);
            name.push_back(kHex[byte & 0xF]);
        }
    }
    return name + ".vcf";
}

}  // namespace qf::carddav
