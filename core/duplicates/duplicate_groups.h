// Cards that are the same person: cards that share a telephone number (NumberKeys) or a
// name (nameKeyOf) fall into one group, and so do the cards linked to them in turn (a card
// sharing a number with one card and a name with another joins both).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// What a search on another thread shares with the thread that started it: a request to stop,
// and how far the search has come.
struct DuplicateSearchControl {
    std::atomic<bool> stop{false};
    // Of the cards' count twice over: each card's fields are read, then its numbers compared.
    std::atomic<std::size_t> done{0};
};

// Groups of card positions (from 0): each group in ascending order, the groups ordered by
// their first card; only groups of two or more. Numbers without a country code are read in
// region. Reads the cards without changing them. With a control, the search counts its steps
// there and returns no groups as soon as it is asked to stop.
std::vector<std::vector<std::size_t>> findDuplicateGroups(
    const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& region,
    DuplicateSearchControl* control = nullptr);

// The groups as quillfold-convert --duplicates prints them: one JSON array of card numbers
// counted from 1 per line, e.g. "[1,4,7]\n".
std::string groupsAsJsonLines(const std::vector<std::vector<std::size_t>>& groups);

}  // namespace qf
