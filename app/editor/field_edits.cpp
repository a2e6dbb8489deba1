/*
 * Turns the editor's actions into property-level changes of an Svcard, and reads type words back
 * as the editor's kinds. One table per kind maps it to a vCard type word in order of precedence.
 * The same table serves reading (the first word found wins) and writing (every word of the table
 * is stripped, then the kind's word goes first). writeNameParts keeps FN in step with N when FN
 * showed the name the parts made.
 */
#include "editor/field_edits.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qf {
namespace {

// The order is the precedence: types {"WORK","CELL"} read as mobile, because CELL comes before
// WORK here.
constexpr std::array<std::pair<TelephoneKind, std::string_view>, 5> kTelephoneWords{{
    {TelephoneKind::fax, "FAX"},
    {TelephoneKind::pager, "PAGER"},
    {TelephoneKind::mobile, "CELL"},
    {TelephoneKind::home, "HOME"},
    {TelephoneKind::work, "WORK"},
}};
constexpr std::array<std::pair<PlaceKind, std::string_view>, 2> kPlaceWords{{
    {PlaceKind::home, "HOME"},
    {PlaceKind::work, "WORK"},
}};

// The comparison is exact, so a lower-case "cell" is not found.
bool has(const std::vector<std::string>& types, std::string_view word) {
    return std::find(types.begin(), types.end(), word) != types.end();
}

// The words without those of the table, then the kind's word (none for "other").
template <typename Kind, std::size_t N>
std::vector<std::string> withKind(const std::vector<std::string>& types, Kind kind,
                                  const std::array<std::pair<Kind, std::string_view>, N>& table) {
    std::vector<std::string> out;
    for (const std::string& type : types) {
        // For example {"PREF","HOME","VOICE"} with mobile gives {"CELL","PREF","VOICE"}. With
        // other, the kind words are dropped and none is added.
        const bool kindWord = std::any_of(table.begin(), table.end(),
                                          [&](const auto& entry) { return entry.second == type; });
        if (!kindWord) out.push_back(type);
    }
    for (const auto& [k, word] : table)
        if (k == kind) out.insert(out.begin(), std::string(word));
    return out;
}

std::string trimmed(std::string_view text) {
    // Only spaces and tabs count as blank; an all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The name the N parts make when the card has no FN to show.
std::string composedName(Svcard card) {
    // The card is a copy, so removing FN leaves the caller's card as it was.
    if (const auto fn = card.firstPropertyIndex("FN")) card.removeProperty(*fn);
    return card.name1();
}

}  // namespace

TelephoneKind telephoneKind(const std::vector<std::string>& types) {
    for (const auto& [kind, word] : kTelephoneWords)
        if (has(types, word)) return kind;
    return TelephoneKind::other;
}

std::vector<std::string> withTelephoneKind(const std::vector<std::string>& types,
                                           TelephoneKind kind) {
    return withKind(types, kind, kTelephoneWords);
}

PlaceKind placeKind(const std::vector<std::string>& types) {
    for (const auto& [kind, word] : kPlaceWords)
        if (has(types, word)) return kind;
    return PlaceKind::other;
}

std::vector<std::string> withPlaceKind(const std::vector<std::string>& types, PlaceKind kind) {
    return withKind(types, kind, kPlaceWords);
}

bool writeEntry(Svcard& card, std::optional<std::size_t> index, PropertyValue value,
                std::optional<std::vector<std::string>> types) {
    value.types = std::move(types);
    if (index) return card.setProperty(*index, value);
    return card.addProperty(value);
}

bool writeNameParts(Svcard& card, const std::vector<std::string>& parts) {
    // The result comes from comparing the raw text before and after, because several calls each
    // may or may not change the card.
    const std::string before = card.rawText();
    std::vector<std::string> newParts = parts;
    // Missing parts become empty and parts past the fifth are dropped.
    newParts.resize(5);
    const bool empty = std::all_of(newParts.begin(), newParts.end(),
                                   [](const std::string& part) { return part.empty(); });
    if (empty) {
        card.modifyName("");
        return card.rawText() != before;
    }
    // This must be read before N changes. An FN equal to the old composed name, or an empty one,
    // is rewritten from the new parts.
    const std::string oldComposed = composedName(card);
    const std::string fn = card.formattedName();
    const bool fnFollowsN = fn.empty() || fn == oldComposed;
    PropertyValue n;
    n.name = "N";
    n.kind = PropertyValue::Kind::structured;
    n.parts = newParts;
    setSingleProperty(card, n);
    if (fnFollowsN) setSingleProperty(card, textValue("FN", composedName(card)));
    return card.rawText() != before;
}

bool writeNickname(Svcard& card, const std::string& text) {
    PropertyValue value;
    value.name = "NICKNAME";
    value.kind = PropertyValue::Kind::list;
    std::string_view rest = text;
    // For example "Bo, , Bobby ," gives "Bo" and "Bobby", because empty pieces are dropped; a text
    // of commas only gives no nicknames.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string item = trimmed(rest.substr(0, comma));
        if (!item.empty()) value.parts.push_back(item);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return setSingleProperty(card, value);
}

bool writeTitle(Svcard& card, const std::string& text) {
    return setSingleProperty(card, textValue("TITLE", text));
}

std::optional<std::string> birthdayText(const std::string& typed) {
    const std::string text = trimmed(typed);
    // An empty text is a valid answer that clears the birthday, unlike nullopt, which rejects the
    // text.
    if (text.empty()) return text;
    // Returns -1 on any non-digit or when the text is too short, so a sign or a space makes the
    // date invalid.
    auto digits = [&](std::size_t at, std::size_t count) {
        if (at + count > text.size()) return -1;
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto validDay = [&](int year, int month, int day) {
        if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
        // Year -1 stands for the forms without a year, and any negative year counts as leap, so
        // "--02-29" passes.
        const bool leap = year < 0 || (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
        return !(month == 2 && day == 29 && !leap);
    };
    // "2023-02-29" gives nullopt, because 2023 is not a leap year; "2024-02-29" is returned as it
    // was typed.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year >= 0 && validDay(year, month, day)) return text;
        return std::nullopt;
    }
    // "03-05" and "--03-05" both give "--03-05"; "3-05" fails the length test.
    const std::size_t start = text.starts_with("--") ? 2 : 0;
    if (text.size() == start + 5 && text[start + 2] == '-') {
        const int month = digits(start, 2), day = digits(start + 3, 2);
        if (validDay(-1, month, day)) return "--" + text.substr(start);
    }
    return std::nullopt;
}

bool writeBirthday(Svcard& card, const std::string& date) {
    return setSingleProperty(card, birthdayValue(date, card.valueForm()));
}

bool writePhoto(Svcard& card, const std::string& bytes, const std::string& mime) {
    const std::optional<std::size_t> index = card.firstPropertyIndex("PHOTO");
    // Only the first PHOTO is removed; the result is false when there is none.
    if (bytes.empty()) return index && card.removeProperty(*index);
    const PropertyValue value = photoValue(bytes, mime);
    // A link's line says VALUE=uri, which a picture's must not: it goes, the picture comes.
    if (index && !binaryValue(card.properties()[*index])) {
        card.removeProperty(*index);
        return card.addProperty(value);
    }
    if (index) return card.setProperty(*index, value);
    return card.addProperty(value);
}

bool showsSameFields(const Svcard& a, const Svcard& b) {
    const CardDetails x = readCardDetails(a);
    const CardDetails y = readCardDetails(b);
    // The details the editor reads are compared, not the raw text, so differences outside these
    // fields do not count.
    return x.name == y.name && x.nameParts == y.nameParts && x.nickname == y.nickname &&
           x.telephones == y.telephones && x.emails == y.emails && x.addresses == y.addresses &&
           x.organisation == y.organisation && x.title == y.title && x.birthday == y.birthday &&
           x.urls == y.urls && x.categories == y.categories && x.photo == y.photo &&
           x.note == y.note;
}

}  // namespace qf
