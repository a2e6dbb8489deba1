// What makes a card the same card on a CardDAV server: its UID, the name of its resource,
// and its content compared as cards rather than as bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "card/simple_vcard_parser.h"

namespace qf::carddav {

// The card's text reduced to what two equal cards share: folded lines joined, line ends,
// empty lines and a leading "BEGIN:VCARD" line left out, and nothing after "END:VCARD". The
// lines are joined with line feeds. A card text from a document (what follows its marker) and
// the same card as a server sends it give the same result.
std::string canonicalCardText(std::string_view cardText);

// True when the two texts hold the same card, line ends and folding aside.
bool sameCard(std::string_view a, std::string_view b);

// The value of the card's UID property (a group prefix and parameters allowed), trimmed of
// blanks; none when the card has no UID or an empty one.
std::optional<std::string> uidOf(std::string_view cardText);

// Gives the card a "UID:uid" line before its END line (at its end when it has none).
void addUid(Svcard& card, std::string_view uid);

// The text a server stores for a document's card: the "BEGIN:VCARD" line, then the card's
// lines up to its END line, each ended by CR LF as vCard asks.
std::string serverCardText(std::string_view cardText);

// The last segment of the href of a new card: its UID with every byte other than ASCII
// letters, digits and "-._~" percent-encoded, then ".vcf". An empty UID gives "card.vcf".
std::string resourceNameForUid(std::string_view uid);

}  // namespace qf::carddav
