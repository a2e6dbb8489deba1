/*
 * Writes one card as a single line of JSON for a listing: its name, its telephones with their
 * types and its note, then the fields that readCardDetails gathers. The text is built by hand with
 * quoted, list, object and listOf, so the order of keys and the spacing never vary, while each
 * string is quoted through nlohmann::json. The photo is summarised by its type, size and link,
 * never by its bytes.
 */
#include "card/card_listing.h"

#include <nlohmann/json.hpp>

#include "card/card_details.h"

namespace qf {
namespace {

// A JSON string. The document holds UTF-8; should a value still not be, its bad bytes become
// U+FFFD rather than ending the listing.
std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Written with a space after every ":" and ",", the way scripting languages print JSON.
std::string list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += quoted(items[i]);
    }
    return out + "]";
}

// {"key": value, ...} of members already written as JSON.
std::string object(const std::vector<std::pair<const char*, std::string>>& members) {
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ", ";
        out += quoted(members[i].first);
        out += ": ";
        out += members[i].second;
    }
    return out + "}";
}

// write turns one item into its JSON text; the items are joined with ", " inside brackets.
template <class Item, class Write>
std::string listOf(const std::vector<Item>& items, Write write) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += write(items[i]);
    }
    return out + "]";
}

}  // namespace

std::string cardListLine(const Svcard& card) {
    // The phones come from Svcard::typedTelephone, not from CardDetails::telephones.
    std::string line = "{\"name\": " + quoted(card.name1()) + ", \"phones\": [";
    // typedTelephone() splits the card's lines again, which a copy does.
    Svcard reader = card;
    bool firstPhone = true;
    for (const TelephoneEntry& entry : reader.typedTelephone()) {
        line += firstPhone ? "{\"number\": " : ", {\"number\": ";
        firstPhone = false;
        // An entry without a number is still listed, with "" as its number and its types kept.
        line += quoted(entry.hasNumber ? entry.number : std::string());
        line += ", \"types\": " + list(entry.types) + "}";
    }
    line += "], \"note\": " + quoted(card.noteText());

    // Read from the original card; the copy made above serves only typedTelephone.
    const CardDetails details = readCardDetails(card);
    line += ", \"nickname\": " + quoted(details.nickname);
    line += ", \"emails\": " + listOf(details.emails, [](const EmailField& email) {
                return object({{"address", quoted(email.address)}, {"types", list(email.types)}});
            });
    line += ", \"addresses\": " + listOf(details.addresses, [](const AddressField& address) {
                return object({{"pobox", quoted(address.pobox)},
                               {"extended", quoted(address.extended)},
                               {"street", quoted(address.street)},
                               {"locality", quoted(address.locality)},
                               {"region", quoted(address.region)},
                               {"postcode", quoted(address.postcode)},
                               {"country", quoted(address.country)},
                               {"types", list(address.types)}});
            });
    line += ", \"org\": " + list(details.organisation);
    line += ", \"title\": " + quoted(details.title);
    line += ", \"birthday\": " + quoted(details.birthday);
    line +=
        ", \"urls\": " + listOf(details.urls, [](const UrlField& url) { return quoted(url.url); });
    line += ", \"categories\": " + list(details.categories);
    line += ", \"photo\": ";
    // null when the card has no usable photo.
    if (!details.photo) {
        line += "null";
    } else if (!details.photo->uri.empty()) {
        // A linked photo reports 0 bytes and its link.
        line += object({{"mime", quoted(details.photo->mime)},
                        {"bytes", "0"},
                        {"uri", quoted(details.photo->uri)}});
    } else {
        // A picture reports its size in bytes, e.g. 2048 for a 2 KiB JPEG, and no uri key.
        line += object({{"mime", quoted(details.photo->mime)},
                        {"bytes", std::to_string(details.photo->bytes.size())}});
    }
    return line + "}";
}

}  // namespace qf
