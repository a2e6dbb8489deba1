// The text that saving writes, and the file name the save dialog proposes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// For every card, in order: "BEGIN:VCARD" and the card's text exactly as it is (no marker
// for a first card that had none, Svcard::marked), so that a file opened and saved without
// edits comes back as it was read. A line feed goes between a card whose text ends without a
// line break and the next card. No cards give the empty text.
std::string buildOutputText(const std::vector<std::unique_ptr<Svcard>>& cards);
// The text saving only the cards at places (positions in cards, in the order given) writes:
// what a document holding just those cards would save, every card with its marker.
std::string buildOutputText(const std::vector<std::unique_ptr<Svcard>>& cards,
                            const std::vector<std::size_t>& places);
// The same text handed to write in pieces of about a quarter mebibyte, in order (made ahead
// on every core for a large document while the pieces are written), so that saving a
// large document never holds the whole text beside the cards. False as soon as write is.
bool writeOutputText(const std::vector<std::unique_ptr<Svcard>>& cards,
                     const std::function<bool(std::string_view)>& write);

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
};

// "contacts-YYYY-MM-DD-hh-mm-ss.vcf"; the year with as many digits as it has.
std::string proposedFileName(const LocalDateTime& when);

}  // namespace qf
