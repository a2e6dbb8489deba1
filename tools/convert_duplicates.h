// quillfold-convert --duplicates: the groups of duplicate cards. Two units define these: one
// over core/duplicates/ and, for a build without it (no libphonenumber), one that says so.
#pragma once

#include <string>
#include <string_view>

#include "document/my_home_page_state.h"

namespace convert {

// Empty where this build finds duplicates; otherwise the reason it cannot, as one line.
std::string duplicatesUnavailable();

// True for a region --region accepts (two capital letters libphonenumber knows).
bool isKnownRegion(std::string_view region);

// The groups of duplicate cards, one JSON array of card numbers per line; region empty: the
// region of the locale the environment names (LC_ALL, LC_TELEPHONE, LANG).
std::string duplicateGroupLines(const qf::MyHomePageState& document, const std::string& region);

}  // namespace convert
