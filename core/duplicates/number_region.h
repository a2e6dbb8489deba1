// The region a telephone number without a country code is read in: the numbers of the cards
// themselves say it first (a file whose international numbers are Taiwanese has its national
// numbers read as Taiwanese ones), then the system's locale. The language of the window's
// texts has no say: a user may read English on a phone bought in Taiwan.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// The region of a locale name as systems give it: "en_GB.UTF-8" and "en-GB" give "GB",
// "zh_Hant_TW" gives "TW"; empty when it names none that libphonenumber knows ("C", "POSIX",
// "en").
std::string regionOfLocale(std::string_view localeName);

// The region for the national numbers of cards: the system's region when the cards'
// international numbers use its country code, or hold none; otherwise the region of the
// country code they use most. "ZZ" (no region: numbers compared as written) when neither
// gives one.
std::string regionForNumbers(const std::vector<std::string>& numbers,
                             std::string_view systemRegion);
std::string regionForNumbers(const std::vector<const Svcard*>& cards,
                             std::string_view systemRegion);
std::string regionForNumbers(const std::vector<std::unique_ptr<Svcard>>& cards,
                             std::string_view systemRegion);

}  // namespace qf
