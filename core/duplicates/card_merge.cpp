#include "duplicates/card_merge.h"

#include <algorithm>
#include <unordered_set>

#include "duplicates/number_key.h"
#include "export/card_fields.h"

namespace qf {
namespace {

constexpr std::string_view kNoteSeparator = " / ";

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The telephone line to add to a card of version `version`: the line itself when the
// versions agree, otherwise a line in that version's form with the same types and number,
// so the receiving card reads the number back.
std::string telephoneLineFor(const std::string& version, const std::string& fromVersion,
                             const std::string& line, const TelephoneEntry& entry) {
    if (version == fromVersion) return line;
    std::string out = "TEL";
    if (version == "4.0") {
        out += ";VALUE=uri";
        if (!entry.types.empty()) {
            out += ";TYPE=";
            for (std::size_t i = 0; i < entry.types.size(); ++i) {
                if (i > 0) out += ',';
                out += lowerAscii(entry.types[i]);
            }
        }
        return out + ":tel:" + entry.number;
    }
    if (version == "3.0") {
        if (!entry.types.empty()) {
            out += ";TYPE=";
            for (std::size_t i = 0; i < entry.types.size(); ++i) {
                if (i > 0) out += ',';
                out += entry.types[i];
            }
        }
    } else {
        for (const std::string& type : entry.types) out += ";" + type;
    }
    return out + ":" + entry.number;
}

// Where gained telephone lines go in a fresh split of the card's text: after its last
// telephone line, else before its END line, else at the end.
std::size_t insertionPoint(const std::vector<std::string>& lines) {
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (startsWithNoCase(lines[i], "TEL")) return i + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("END:VCARD")) return i;
    }
    return lines.size();
}

}  // namespace

Svcard mergedCard(const Svcard& first, const std::vector<const Svcard*>& others,
                  const std::string& region) {
    NumberKeys keys(region);
    Svcard merged = first;
    const CardFields own = readCardFields(first);
    std::unordered_set<std::string> numbers;
    std::unordered_set<std::string> written;  // numbers without a key, compared as written
    for (const CardPhone& phone : own.phones) {
        const std::string key = keys.keyOf(phone.number);
        if (key.empty())
            written.insert(phone.number);
        else
            numbers.insert(key);
    }

    std::vector<std::string> gained;
    std::string note = own.note;
    std::vector<std::string> notes;
    for (const Svcard* other : others) {
        Svcard copy = *other;
        if (copy.getLineIndexOfPrefix("TEL")) {
            for (const TelephoneEntry& entry : copy.typedTelephone()) {
                if (!entry.hasNumber) continue;
                const std::string key = keys.keyOf(entry.number);
                const bool isNew =
                    key.empty() ? written.insert(entry.number).second : numbers.insert(key).second;
                if (!isNew) continue;
                gained.push_back(telephoneLineFor(
                    first.version(), other->version(),
                    copy.lines()[static_cast<std::size_t>(entry.lineIndex)], entry));
            }
        }
        const std::string otherNote = readCardFields(*other).note;
        if (otherNote.empty() || otherNote == own.note) continue;
        if (std::find(notes.begin(), notes.end(), otherNote) != notes.end()) continue;
        notes.push_back(otherNote);
    }

    if (!gained.empty()) {
        std::size_t at = insertionPoint(splitLines(merged.rawText()));
        for (const std::string& line : gained) merged.insertLine(at++, line);
    }
    if (!notes.empty()) {
        for (const std::string& added : notes) {
            if (!note.empty()) note += kNoteSeparator;
            note += added;
        }
        // Written as the editor writes a note: escaped in versions 3.0 and 4.0, line breaks
        // quoted-printable otherwise, so that the note reads back as joined.
        merged.modifyNote(note);
    }
    return merged;
}

CardMerge::CardMerge(std::vector<std::size_t> group, std::string region)
    : group_(std::move(group)), region_(std::move(region)) {}

bool CardMerge::fits(const std::vector<std::size_t>& group, std::size_t cardCount) {
    return group.size() >= 2 && std::is_sorted(group.begin(), group.end()) &&
           std::adjacent_find(group.begin(), group.end()) == group.end() &&
           group.back() < cardCount;
}

bool CardMerge::apply(MyHomePageState& document) {
    auto& cards = document.cards;
    if (!fits(group_, cards.size())) return false;
    Svcard& first = *cards[group_.front()];
    if (!after_) {
        std::vector<const Svcard*> others;
        for (std::size_t k = 1; k < group_.size(); ++k) others.push_back(cards[group_[k]].get());
        before_ = first;
        after_ = mergedCard(first, others, region_);
    }
    selectedBefore_ = document.selectedIndex;
    // Assigned in place: the card keeps its address for the views holding it.
    first = *after_;
    removed_.clear();
    for (std::size_t k = 1; k < group_.size(); ++k) removed_.push_back(std::move(cards[group_[k]]));
    std::erase(cards, nullptr);
    document.selectCard(static_cast<int>(group_.front()));
    return true;
}

void CardMerge::revert(MyHomePageState& document) {
    if (!before_ || removed_.empty()) return;
    auto& cards = document.cards;
    *cards[group_.front()] = *before_;
    for (std::size_t k = 1; k < group_.size(); ++k) {
        cards.insert(cards.begin() + static_cast<std::ptrdiff_t>(group_[k]),
                     std::move(removed_[k - 1]));
    }
    removed_.clear();
    document.selectedIndex = selectedBefore_;
    document.selectCard(selectedBefore_);
}

}  // namespace qf
