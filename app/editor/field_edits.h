// The edits the card editor makes, one function per field: each changes the card through the
// property level (card_details.h), so that every property it does not edit keeps its bytes,
// and an emptied value removes its line. Also the kinds the editor's type lists offer and the
// type words of a vCard they stand for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "card/card_details.h"
#include "card/simple_vcard_parser.h"

namespace qf {

// The kinds of a telephone in the editor's list, in the order it offers them.
enum class TelephoneKind { mobile, home, work, fax, pager, other };
// The kinds of an e-mail or postal address.
enum class PlaceKind { home, work, other };

// The kind a telephone's type words name: FAX, PAGER, CELL, HOME, WORK in this order of
// precedence; other for anything else (a bare VOICE, no types).
TelephoneKind telephoneKind(const std::vector<std::string>& types);
// The type words with those of the kind: the words that name a telephone kind (CELL, HOME,
// WORK, FAX, PAGER) are replaced; every other word (PREF, VOICE, X-…) stays in its place.
std::vector<std::string> withTelephoneKind(const std::vector<std::string>& types,
                                           TelephoneKind kind);
PlaceKind placeKind(const std::vector<std::string>& types);
std::vector<std::string> withPlaceKind(const std::vector<std::string>& types, PlaceKind kind);

// A value with several entries (TEL, EMAIL, ADR, URL): the property at index is replaced,
// or, without an index, the value is added after the last of its name. types, when given,
// replace the line's type words; else they stay as written. An empty value removes the
// property (or adds nothing). True when the card changed.
bool writeEntry(Svcard& card, std::optional<std::size_t> index, PropertyValue value,
                std::optional<std::vector<std::string>> types = std::nullopt);

// The N parts (family, given, additional, prefix, suffix). An FN that showed the name the old
// parts made (or that is missing or empty) shows the new one; an FN of its own stays.
bool writeNameParts(Svcard& card, const std::vector<std::string>& parts);
// The nicknames, separated by commas as the editor shows them.
bool writeNickname(Svcard& card, const std::string& text);
bool writeTitle(Svcard& card, const std::string& text);
// "YYYY-MM-DD", "--MM-DD" or empty; the caller checks the form (isBirthdayText).
bool writeBirthday(Svcard& card, const std::string& date);
// The birthday text as typed, in the form writeBirthday takes: empty, "YYYY-MM-DD",
// "--MM-DD" or "MM-DD" (taken as "--MM-DD"), with a real month and day. None for another text.
std::optional<std::string> birthdayText(const std::string& typed);
// The photo: bytes of mime, replacing the first PHOTO (a picture or a link) or added after
// the name; empty bytes remove the first PHOTO.
bool writePhoto(Svcard& card, const std::string& bytes, const std::string& mime);

// True when the editor shows the same fields for both cards (every value, type and the photo).
bool showsSameFields(const Svcard& a, const Svcard& b);

}  // namespace qf
