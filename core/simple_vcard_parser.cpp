/*
 * Keeps a vCard's text together with its lines, split at CRLF, LF or CR, and starts the card's
 * version at 3.0. splitLines does the splitting and is also usable on its own.
 */
#include "simple_vcard_parser.h"

// Placeholder until the card record lands: stores the text and its lines.

namespace qf {

const std::vector<std::string_view> telephoneTypes = {
    "TEXT", "TEXTPHONE", "VOICE", "VIDEO", "CELL", "PAGER", "FAX", "HOME", "WORK", "OTHER"};

std::string toString(const TelephoneEntry&) { return {}; }
std::string toString(const std::vector<TelephoneEntry>&) { return "[]"; }

// Splits at each CRLF, LF or CR, and a CRLF counts as one break. A break at the very end starts no
// further line, and empty text gives no lines. For example, "a\r\nb\n\nc\n" gives "a", "b", "" and
// "c".
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // Stepping over the LF of a CRLF keeps the pair from making an empty line between its two
        // bytes. Two CRs in a row still give an empty line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// The lines are split from the stored rawText_ rather than from text, whose contents have been
// moved away.
Svcard::Svcard(std::string text)
    : rawText_(std::move(text)), lines_(splitLines(rawText_)), version_("3.0") {}

std::optional<std::string> Svcard::getWordOfPrefix(std::string_view) const { return std::nullopt; }
std::optional<std::size_t> Svcard::getLineIndexOfPrefix(std::string_view) const {
    return std::nullopt;
}
std::vector<std::pair<int, std::string>> Svcard::getWordsOfPrefix(std::string_view) const {
    return {};
}
std::optional<std::string> Svcard::_strip(const std::optional<std::string>&) {
    return std::nullopt;
}
std::string Svcard::decodeQuotedPrintable(std::string_view text) { return std::string(text); }
std::string Svcard::name1() const { return {}; }
std::optional<std::string> Svcard::note() const { return std::nullopt; }
std::vector<TelephoneEntry> Svcard::typedTelephone() { return {}; }
void Svcard::modifyName(const std::string&) {}
bool Svcard::modifyPhone(int, const std::string&) { return false; }
void Svcard::modifyInfo(const std::string&) {}

}  // namespace qf
