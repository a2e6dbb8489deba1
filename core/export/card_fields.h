// What a card shows, read without changing the card: the name as the list shows it, the
// telephone numbers with their kinds and the decoded note. Export and duplicate finding
// read cards through this, so that neither adds a line to a card it only looks at.
#pragma once

#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// The kinds of telephone a workbook has columns for. A line of any other type (a line
// without type, VOICE, CAR, ...) counts as a mobile.
enum class PhoneKind { mobile, work, home, fax, pager };

struct CardPhone {
    PhoneKind kind = PhoneKind::mobile;
    std::string number;  // as the editor shows it
    int lineIndex = 0;   // position in a fresh split of the card's text

    bool operator==(const CardPhone&) const = default;
};

struct CardFields {
    std::string name;               // name1()
    std::vector<CardPhone> phones;  // telephone lines holding a number, in card order
    std::string note;               // note() decoded from quoted-printable, empty when none

    bool operator==(const CardFields&) const = default;
};

// The kind a telephone line counts as: CELL first, then WORK, HOME, FAX and PAGER, else mobile
// (so a work fax counts as work, as it always did).
PhoneKind phoneKindOf(const std::vector<std::string>& types);

// Reads a card's fields. The card is left exactly as it was: typedTelephone() runs on a copy.
CardFields readCardFields(const Svcard& card);

}  // namespace qf
