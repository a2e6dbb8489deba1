// A card as the window shows it, written as one line of JSON: what `quillfold-convert --list`
// prints, one line per card.
#pragma once

#include <string>

#include "card/simple_vcard_parser.h"

namespace qf {

// {"name": ..., "phones": [{"number": ..., "types": [...]}, ...], "note": ..., "nickname": ...,
// "emails": [{"address", "types"}], "addresses": [{"pobox", "extended", "street", "locality",
// "region", "postcode", "country", "types"}], "org": [...], "title": ..., "birthday": ...,
// "urls": [...], "categories": [...], "photo": {"mime", "bytes"} or null} without a line
// break: the name as the list's first line shows it (empty when none), every telephone entry
// with its number as the editor loads it (empty for a line without a number) and its type
// words, the note as the editor shows it (empty when none), then every field CardDetails
// reads, decoded, types in upper case, in the card's order ("bytes": the photo's size; a photo
// given as a link has 0 and its "uri"). Reading leaves the card as it was; a card without a
// telephone line lists none.
std::string cardListLine(const Svcard& card);

}  // namespace qf
