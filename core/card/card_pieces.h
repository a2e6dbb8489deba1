// Where the cards of a vCard text begin: every "BEGIN:VCARD" marker, found on every core
// for a large text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qf {

inline constexpr std::string_view kCardMarker = "BEGIN:VCARD";

// The offset of every "BEGIN:VCARD" in text (case as written), in ascending order. The text
// is cut into parts shares (0: as many as the machine's cores make worth it), each searched
// on its own thread for the markers that start in it.
std::vector<std::size_t> markerPlaces(std::string_view text, unsigned parts = 0);

}  // namespace qf
