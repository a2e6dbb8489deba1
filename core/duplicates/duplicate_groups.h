// Cards that are the same person: cards that share a telephone number (NumberKeys) or a
// name (nameKeyOf) fall into one group, and so do the cards linked to them in turn (a card
// sharing a number with one card and a name with another joins both).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// Groups of card positions (from 0): each group in ascending order, the groups ordered by
// their first card; only groups of two or more. Numbers without a country code are read in
// region. Reads the cards without changing them.
std::vector<std::vector<std::size_t>> findDuplicateGroups(
    const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& region);

// The groups as quillfold-convert --duplicates prints them: one JSON array of card numbers
// counted from 1 per line, e.g. "[1,4,7]\n".
std::string groupsAsJsonLines(const std::vector<std::vector<std::size_t>>& groups);

}  // namespace qf
