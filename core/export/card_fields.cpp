#include "export/card_fields.h"

#include <algorithm>

namespace qf {

PhoneKind phoneKindOf(const std::vector<std::string>& types) {
    const auto has = [&](std::string_view word) {
        return std::find(types.begin(), types.end(), word) != types.end();
    };
    if (has("CELL")) return PhoneKind::mobile;
    if (has("WORK")) return PhoneKind::work;
    if (has("HOME")) return PhoneKind::home;
    if (has("FAX")) return PhoneKind::fax;
    if (has("PAGER")) return PhoneKind::pager;
    return PhoneKind::mobile;
}

CardFields readCardFields(const Svcard& card) {
    CardFields fields;
    fields.name = card.name1();
    fields.note = card.noteText();
    // A card without telephone line has no number.
    if (card.getLineIndexOfPrefix("TEL")) {
        Svcard copy = card;
        for (TelephoneEntry& entry : copy.typedTelephone()) {
            // An entry whose number holds "TEL" is a line without a number.
            if (!entry.hasNumber) continue;
            fields.phones.push_back(
                {phoneKindOf(entry.types), std::move(entry.number), entry.lineIndex});
        }
    }
    return fields;
}

}  // namespace qf
