// Every field of a card as a contact editor shows it (nickname, telephones, e-mail addresses,
// postal addresses, organisation, job title, birthday, web sites, groups, photo, note), read
// from its properties, and the property values that write them back in the card's form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_properties.h"
#include "card/simple_vcard_parser.h"

namespace qf {

// Each field names the property it was read from: its index in Svcard::properties(), for
// Svcard::setProperty and removeProperty.
struct TelephoneField {
    std::string number;              // decoded; a tel: URI's number without its scheme
    std::vector<std::string> types;  // upper case, as the line names them
    std::size_t property = 0;
    bool operator==(const TelephoneField&) const = default;
};

struct EmailField {
    std::string address;
    std::vector<std::string> types;
    std::size_t property = 0;
    bool operator==(const EmailField&) const = default;
};

struct AddressField {
    std::string pobox, extended, street, locality, region, postcode, country;
    std::vector<std::string> types;
    std::size_t property = 0;
    bool operator==(const AddressField&) const = default;
};

struct UrlField {
    std::string url;
    std::size_t property = 0;
    bool operator==(const UrlField&) const = default;
};

struct PhotoField {
    std::string mime;   // "image/jpeg", ...; empty when unknown
    std::string bytes;  // the picture, decoded; empty for a link
    std::string uri;    // a photo given only as a link (never fetched)
    std::size_t property = 0;
    bool operator==(const PhotoField&) const = default;
};

struct CardDetails {
    std::string name;                    // as the card is shown (Svcard::name1)
    std::vector<std::string> nameParts;  // N: family, given, additional, prefix, suffix
    std::string nickname;                // NICKNAME's names joined by ", "
    std::vector<TelephoneField> telephones;
    std::vector<EmailField> emails;
    std::vector<AddressField> addresses;
    std::vector<std::string> organisation;  // ORG: the organisation, then its units
    std::string title;
    // "YYYY-MM-DD", "--MM-DD" without a year (also for Apple's year 1604), or as written
    // when it is neither; empty when there is none.
    std::string birthday;
    std::vector<UrlField> urls;
    std::vector<std::string> categories;  // of every CATEGORIES line, in order, no repeats
    std::optional<PhotoField> photo;      // the first PHOTO holding a picture or a link
    std::string note;                     // as Svcard::noteText
};

CardDetails readCardDetails(const Svcard& card);

// A birthday as written in a card, in the form CardDetails::birthday describes.
std::string readableBirthday(std::string_view written, bool omitsYear = false);

// Values for Svcard::setProperty and addProperty. Types are upper-case words (HOME, WORK,
// CELL, FAX, ...); every text is what the user sees, escaped and encoded when written.
PropertyValue telephoneValue(std::string number, std::vector<std::string> types);
PropertyValue emailValue(std::string address, std::vector<std::string> types);
PropertyValue addressValue(const AddressField& address);
PropertyValue textValue(std::string name, std::string text);  // NICKNAME, TITLE, NOTE, ...
PropertyValue urlValue(std::string url);
PropertyValue categoriesValue(std::vector<std::string> categories);
// date: "YYYY-MM-DD" or "--MM-DD", written in the form of the card's version (4.0:
// "YYYYMMDD", "--MMDD"); any other text is written as it is.
PropertyValue birthdayValue(std::string_view date, const ValueForm& form);
PropertyValue photoValue(std::string bytes, std::string mime);

// The fields that a card holds once: the first property of value's name is replaced, one is
// added when there is none, and an empty value removes it. True when the card changed.
bool setSingleProperty(Svcard& card, const PropertyValue& value);
// The organisation's name; its units (the department) stay as they are.
bool setOrganisation(Svcard& card, const std::string& name);
// The groups: written into the first CATEGORIES line, the others removed.
bool setCategories(Svcard& card, const std::vector<std::string>& categories);

}  // namespace qf
