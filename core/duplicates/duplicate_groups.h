// Cards that are the same person: cards that share a telephone number (NumberKeys), an
// e-mail address (case folded) or a name (nameKeyOf) fall into one group, and so do the
// cards linked to them in turn (a card sharing a number with one card and a name with another
// joins both). A number given as WORK or FAX (and not CELL) links no cards: colleagues share
// their office's switchboard and fax.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "card/card_details.h"
#include "card/simple_vcard_parser.h"

namespace qf {

// What finding duplicates reads of a card: the name it is shown by, its telephone numbers
// with their types and its e-mail addresses (decoded, never empty).
struct CardContacts {
    std::string name;
    std::vector<TelephoneField> telephones;
    std::vector<std::string> emails;
};
CardContacts readCardContacts(const Svcard& card);

// What a search on another thread shares with the thread that started it: a request to stop,
// and how far the search has come.
struct DuplicateSearchControl {
    std::atomic<bool> stop{false};
    // Of the cards' count twice over: each card's fields are read, then its numbers compared.
    std::atomic<std::size_t> done{0};
};

// Groups of card positions (from 0): each group in ascending order, the groups ordered by
// their first card; only groups of two or more. Numbers without a country code are read in
// the region regionForNumbers gives for the cards and systemRegion (the system locale's).
// Reads the cards without changing them. With a control, the search counts its steps there
// and returns no groups as soon as it is asked to stop.
std::vector<std::vector<std::size_t>> findDuplicateGroups(
    const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& systemRegion,
    DuplicateSearchControl* control = nullptr);

// The groups as quillfold-convert --duplicates prints them: one JSON array of card numbers
// counted from 1 per line, e.g. "[1,4,7]\n".
std::string groupsAsJsonLines(const std::vector<std::vector<std::size_t>>& groups);

}  // namespace qf
