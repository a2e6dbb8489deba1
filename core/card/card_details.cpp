/*
 * Reads a parsed card's properties into a CardDetails for a contact editor, and builds the
 * PropertyValue objects that write edited fields back. readCardDetails walks Svcard::properties()
 * once, taking the first N, NICKNAME, ORG, TITLE, BDAY and usable PHOTO it meets and collecting
 * every non-empty TEL, EMAIL, ADR and URL line and every CATEGORIES entry; the repeated fields and
 * the photo keep the index of their property. The *Value helpers pair a property name with a value
 * kind, and setSingleProperty, setOrganisation and setCategories apply them by replacing the first
 * matching line or adding one. Birthdays pass through readableBirthday both when read and when
 * written, so both sides agree on one form.
 */
#include "card/card_details.h"

#include <algorithm>

#include "text_encoding/line_scan.h"

namespace qf {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// False for an empty text, so a check with it also rejects a part that is missing.
bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Only spaces and tabs are cut; line breaks and other white space stay.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

// A link: VALUE=uri (or url), or a value that starts with a scheme people give photos by.
bool isLink(const CardProperty& property, std::string_view value) {
    return property.valueIsUri() || startsWithPrefix(value, "http://") ||
           startsWithPrefix(value, "https://") || startsWithPrefix(value, "file:");
}

// A URL as written in a 3.0 or 4.0 card: some writers escape its ":" as well.
std::string urlText(const CardProperty& property, const ValueForm& form) {
    // Without escapes in the card's form the value is returned as valueText gives it, backslashes
    // included.
    std::string text = valueText(property, form);
    if (!form.escapes) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ':') continue;
        out += text[i];
    }
    return out;
}

std::string telephoneNumber(const CardProperty& property, const ValueForm& form) {
    // The scheme test is case-sensitive and runs before trimming: "tel:+886-2-1234" gives
    // "+886-2-1234", while "TEL:+886" keeps its prefix.
    std::string number = decodedValue(property);
    if (startsWithPrefix(number, "tel:")) number.erase(0, 4);
    (void)form;
    return std::string(trimmed(number));
}

// types stays nullopt for the values that carry no TYPE parameters (text, URL, categories,
// birthday, photo).
PropertyValue value(std::string name, PropertyValue::Kind kind, std::vector<std::string> parts,
                    std::optional<std::vector<std::string>> types = std::nullopt) {
    PropertyValue out;
    out.name = std::move(name);
    out.kind = kind;
    out.parts = std::move(parts);
    out.types = std::move(types);
    return out;
}

}  // namespace

std::string readableBirthday(std::string_view written, bool omitsYear) {
    const std::string_view text = trimmed(written);
    // The date part of a date-time.
    const std::string_view date = text.substr(0, text.find('T'));
    std::string_view year, month, day;
    // "1985-04-23": year 1985, month 04, day 23.
    if (date.size() == 10 && date[4] == '-' && date[7] == '-') {
        year = date.substr(0, 4);
        month = date.substr(5, 2);
        day = date.substr(8, 2);
    } else if (date.size() == 8 && allDigits(date)) {
        year = date.substr(0, 4);
        month = date.substr(4, 2);
        day = date.substr(6, 2);
    } else if (date.size() == 6 && date.starts_with("--")) {
        month = date.substr(2, 2);
        day = date.substr(4, 2);
    } else if (date.size() == 7 && date.starts_with("--") && date[4] == '-') {
        month = date.substr(2, 2);
        day = date.substr(5, 2);
    } else {
        // Anything else, e.g. "April 23" or "1985-4-23", comes back trimmed but otherwise as
        // written.
        return std::string(text);
    }
    // An empty year is allowed here; "19x5-04-23" matches the shape above but is returned as
    // written.
    if ((!year.empty() && !allDigits(year)) || !allDigits(month) || !allDigits(day))
        return std::string(text);
    // Year 1604 is how Apple's and other address books write a birthday without a year.
    if (omitsYear || year == "1604") year = {};
    // An empty year becomes "-", so "1604-04-23" or "--0423" reads "--04-23".
    std::string readable(year.empty() ? std::string_view("-") : year);
    readable.append("-").append(month).append("-").append(day);
    return readable;
}

CardDetails readCardDetails(const Svcard& card) {
    CardDetails details;
    details.name = card.name1();
    details.note = card.noteText();
    const ValueForm form = card.valueForm();
    const std::vector<CardProperty> properties = card.properties();
    bool haveName = false, haveNickname = false, haveOrganisation = false, haveTitle = false,
         haveBirthday = false;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const CardProperty& property = properties[i];
        const std::string& name = property.name;
        // Only the first N counts; resize pads a short name with empty parts or cuts a longer one
        // to five.
        if (name == "N" && !haveName) {
            haveName = true;
            details.nameParts = valueParts(property, form);
            details.nameParts.resize(5);
        } else if (name == "NICKNAME" && !haveNickname) {
            haveNickname = true;
            details.nickname = joined(valueList(property, form), ", ");
        } else if (name == "TEL") {
            std::string number = telephoneNumber(property, form);
            // An empty number is skipped; i is the index into properties, as every field keeps.
            if (!number.empty()) details.telephones.push_back({number, property.types(), i});
        } else if (name == "EMAIL") {
            std::string address(trimmed(valueText(property, form)));
            if (!address.empty()) details.emails.push_back({address, property.types(), i});
        } else if (name == "ADR") {
            std::vector<std::string> parts = valueParts(property, form);
            // Padded to at least seven parts but never cut, so parts past the country are ignored.
            parts.resize(std::max<std::size_t>(parts.size(), 7));
            AddressField address{parts[0], parts[1], parts[2],         parts[3], parts[4],
                                 parts[5], parts[6], property.types(), i};
            // A line whose parts are all blank, such as "ADR:;;;;;;", gives no address.
            const bool empty = std::all_of(parts.begin(), parts.end(),
                                           [](const std::string& p) { return trimmed(p).empty(); });
            if (!empty) details.addresses.push_back(std::move(address));
        } else if (name == "ORG" && !haveOrganisation) {
            haveOrganisation = true;
            details.organisation = valueParts(property, form);
            // Trailing empty units go, so "Acme;Sales;" becomes ["Acme", "Sales"] and "Acme;;"
            // becomes ["Acme"].
            while (!details.organisation.empty() && details.organisation.back().empty())
                details.organisation.pop_back();
        } else if (name == "TITLE" && !haveTitle) {
            haveTitle = true;
            details.title = valueText(property, form);
        } else if (name == "BDAY" && !haveBirthday) {
            // Set before reading, so an unreadable first BDAY still hides any later one.
            haveBirthday = true;
            details.birthday =
                readableBirthday(decodedValue(property), property.parameter("X-APPLE-OMIT-YEAR"));
        } else if (name == "URL") {
            std::string url(trimmed(urlText(property, form)));
            if (!url.empty()) details.urls.push_back({url, i});
        } else if (name == "CATEGORIES") {
            // Entries of every CATEGORIES line are merged; a repeat keeps its first position.
            for (std::string& category : valueList(property, form)) {
                if (std::find(details.categories.begin(), details.categories.end(), category) ==
                    details.categories.end())
                    details.categories.push_back(std::move(category));
            }
        } else if (name == "PHOTO" && !details.photo) {
            // The trimmed text is used only for the link test; the stored link goes through
            // urlText.
            const std::string text(trimmed(property.value));
            // A decoded picture is tried first; a PHOTO with no bytes and no link leaves photo
            // empty, so a later PHOTO line is still tried.
            if (std::optional<BinaryValue> binary = binaryValue(property)) {
                if (!binary->bytes.empty())
                    details.photo = PhotoField{binary->mime, std::move(binary->bytes), {}, i};
            } else if (!text.empty() && isLink(property, text)) {
                details.photo = PhotoField{{}, {}, urlText(property, form), i};
            }
        }
    }
    return details;
}

// TEL and URL are built as raw values and EMAIL as text; how each kind is escaped is left to the
// card's writer.
PropertyValue telephoneValue(std::string number, std::vector<std::string> types) {
    return value("TEL", PropertyValue::Kind::raw, {std::move(number)}, std::move(types));
}

PropertyValue emailValue(std::string address, std::vector<std::string> types) {
    return value("EMAIL", PropertyValue::Kind::text, {std::move(address)}, std::move(types));
}

PropertyValue addressValue(const AddressField& address) {
    return value("ADR", PropertyValue::Kind::structured,
                 {address.pobox, address.extended, address.street, address.locality, address.region,
                  address.postcode, address.country},
                 address.types);
}

PropertyValue textValue(std::string name, std::string text) {
    return value(std::move(name), PropertyValue::Kind::text, {std::move(text)});
}

PropertyValue urlValue(std::string url) {
    return value("URL", PropertyValue::Kind::raw, {std::move(url)});
}

PropertyValue categoriesValue(std::vector<std::string> categories) {
    return value("CATEGORIES", PropertyValue::Kind::list, std::move(categories));
}

PropertyValue birthdayValue(std::string_view date, const ValueForm& form) {
    // The date is normalised first, so "19850423" and "1985-04-23" are both written in the card's
    // form.
    const std::string readable = readableBirthday(date);
    std::string written(trimmed(date));
    // A full date: for 4.0 "1985-04-23" becomes "19850423"; for other versions it stays
    // "1985-04-23".
    if (readable.size() == 10 && readable[4] == '-') {
        written = form.v40 ? readable.substr(0, 4) + readable.substr(5, 2) + readable.substr(8, 2)
                           : readable;
    } else if (readable.size() == 7 && readable.starts_with("--")) {
        written = form.v40 ? "--" + readable.substr(2, 2) + readable.substr(5, 2) : readable;
    }
    return value("BDAY", PropertyValue::Kind::raw, {std::move(written)});
}

PropertyValue photoValue(std::string bytes, std::string mime) {
    PropertyValue photo = value("PHOTO", PropertyValue::Kind::binary, {std::move(bytes)});
    photo.mime = std::move(mime);
    return photo;
}

bool setSingleProperty(Svcard& card, const PropertyValue& value) {
    // Only the first line of the name is touched; any later lines of the same name stay.
    const std::optional<std::size_t> index = card.firstPropertyIndex(value.name);
    if (index) return card.setProperty(*index, value);
    return card.addProperty(value);
}

bool setOrganisation(Svcard& card, const std::string& name) {
    const std::optional<std::size_t> index = card.firstPropertyIndex("ORG");
    std::vector<std::string> parts{name};
    if (index) {
        // Starting from the existing parts keeps the units; an empty ORG gets one part to hold the
        // name.
        parts = valueParts(card.properties()[*index], card.valueForm());
        if (parts.empty()) parts.emplace_back();
        parts[0] = name;
        // Without units the line goes with its name.
        const bool unitsEmpty = std::all_of(parts.begin() + 1, parts.end(),
                                            [](const std::string& p) { return p.empty(); });
        // Renaming "Old;;" to "New" writes "New", not "New;;"; with only a name the range is empty
        // and nothing changes.
        if (unitsEmpty) parts.resize(1);
    }
    return setSingleProperty(card, value("ORG", PropertyValue::Kind::structured, parts));
}

bool setCategories(Svcard& card, const std::vector<std::string>& categories) {
    bool changed = setSingleProperty(card, categoriesValue(categories));
    // The others, last first, so that the indexes before them stay.
    for (;;) {
        const std::vector<CardProperty> all = card.properties();
        std::optional<std::size_t> extra;
        bool first = true;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].name != "CATEGORIES") continue;
            if (first) {
                first = false;
                continue;
            }
            extra = i;
        }
        if (!extra) break;
        card.removeProperty(*extra);
        // Any removal counts as a change even when the first line's value stayed the same.
        changed = true;
    }
    return changed;
}

}  // namespace qf
