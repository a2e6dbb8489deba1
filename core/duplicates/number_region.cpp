/*
 * Chooses the region in which numbers without a country code are read. regionOfLocale takes a
 * region from a locale name, and regionForNumbers weighs the system's region against the country
 * codes the numbers themselves start with. The card overloads only gather each card's telephone
 * numbers, as readCardDetails gives them, and pass them on. A region that cannot be chosen comes
 * back empty from regionOfLocale and as "ZZ" from regionForNumbers.
 */
#include "duplicates/number_region.h"

#include <phonenumbers/phonenumberutil.h>

#include <map>

#include "card/card_details.h"
#include "duplicates/number_key.h"

namespace qf {
namespace {

using i18n::phonenumbers::PhoneNumberUtil;

// The country code an international number starts with ("+886 912", "00886 912" give 886);
// 0 for a national number. Country codes are one to three digits, none the start of another.
int countryCodeOf(std::string_view number) {
    const std::size_t start = number.find_first_not_of(" \t");
    if (start == std::string_view::npos) return 0;
    number.remove_prefix(start);
    if (number.starts_with('+')) {
        number.remove_prefix(1);
    } else if (number.starts_with("00")) {
        number.remove_prefix(2);
    } else {
        return 0;
    }
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    int code = 0;
    int digits = 0;
    // The code grows one digit at a time and the first prefix that names a region wins: "+886 912"
    // tries 8, then 88, then 886.
    for (const char c : number) {
        if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') continue;
        // After three digits no longer prefix can be a country code, so the search gives up and
        // the number counts as national.
        if (c < '0' || c > '9' || digits == 3) break;
        code = code * 10 + (c - '0');
        ++digits;
        std::string region;
        util.GetRegionCodeForCountryCode(code, &region);
        if (region != "ZZ") return code;
    }
    return 0;
}

}  // namespace

std::string regionOfLocale(std::string_view localeName) {
    // Without encoding and modifier: "en_GB.UTF-8@euro" is "en_GB".
    localeName = localeName.substr(0, localeName.find_first_of(".@"));
    std::string region;
    std::size_t start = 0;
    // Only parts after the first separator are looked at, and the last two-letter one is kept:
    // "zh-Hant-TW" gives "TW", while "en" alone gives nothing.
    for (std::size_t i = 0; i <= localeName.size(); ++i) {
        if (i < localeName.size() && localeName[i] != '_' && localeName[i] != '-') continue;
        if (start > 0) {
            const std::string_view part = localeName.substr(start, i - start);
            if (part.size() == 2) {
                region = std::string(part);
                for (char& c : region) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            }
        }
        start = i + 1;
    }
    return isKnownRegion(region) ? region : std::string();
}

std::string regionForNumbers(const std::vector<std::string>& numbers,
                             std::string_view systemRegion) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const int own =
        isKnownRegion(systemRegion) ? util.GetCountryCodeForRegion(std::string(systemRegion)) : 0;
    std::map<int, std::size_t> counts;
    for (const std::string& number : numbers) {
        if (const int code = countryCodeOf(number); code != 0) ++counts[code];
    }
    // The system's region wins whenever it is known and either no number is international or at
    // least one carries its code.
    if (own != 0 && (counts.empty() || counts.contains(own))) return std::string(systemRegion);
    int best = 0;
    std::size_t most = 0;
    for (const auto& [code, count] : counts) {
        // The strict comparison leaves a tie with the smallest code, since the map is walked in
        // ascending order: counts {1: 2, 44: 2} give 1.
        if (count > most) {
            best = code;
            most = count;
        }
    }
    if (best == 0) return "ZZ";
    std::string region;
    util.GetRegionCodeForCountryCode(best, &region);
    return isKnownRegion(region) ? region : std::string("ZZ");
}

std::string regionForNumbers(const std::vector<const Svcard*>& cards,
                             std::string_view systemRegion) {
    std::vector<std::string> numbers;
    for (const Svcard* card : cards) {
        for (TelephoneField& telephone : readCardDetails(*card).telephones)
            numbers.push_back(std::move(telephone.number));
    }
    return regionForNumbers(numbers, systemRegion);
}

std::string regionForNumbers(const std::vector<std::unique_ptr<Svcard>>& cards,
                             std::string_view systemRegion) {
    std::vector<const Svcard*> all;
    all.reserve(cards.size());
    for (const auto& card : cards) all.push_back(card.get());
    return regionForNumbers(all, systemRegion);
}

}  // namespace qf
