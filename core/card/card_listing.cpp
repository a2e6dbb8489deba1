#include "card/card_listing.h"

#include <nlohmann/json.hpp>

namespace qf {
namespace {

// A JSON string. The document holds UTF-8; should a value still not be, its bad bytes become
// U+FFFD rather than ending the listing.
std::string quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string cardListLine(const Svcard& card) {
    // Written with a space after every ":" and ",", the way scripting languages print JSON.
    std::string line = "{\"name\": " + quoted(card.name1()) + ", \"phones\": [";
    // typedTelephone() may add a line to the card it reads; a copy takes that change.
    Svcard reader = card;
    bool firstPhone = true;
    for (const TelephoneEntry& entry : reader.typedTelephone()) {
        line += firstPhone ? "{\"number\": " : ", {\"number\": ";
        firstPhone = false;
        line += quoted(entry.hasNumber ? entry.number : std::string());
        line += ", \"types\": [";
        for (std::size_t i = 0; i < entry.types.size(); ++i) {
            if (i > 0) line += ", ";
            line += quoted(entry.types[i]);
        }
        line += "]}";
    }
    line += "], \"note\": " + quoted(card.noteText()) + "}";
    return line;
}

}  // namespace qf
