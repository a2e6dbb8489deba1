#include "duplicates/number_key.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>

namespace qf {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

constexpr std::size_t kFewestDigits = 3;
// More digits than any telephone number has (E.164 allows fifteen, with an extension some
// more), or a longer text than any number is written in: such a text is compared by its
// ASCII digits alone, without the time libphonenumber would take over it.
constexpr std::size_t kMostDigits = 30;
constexpr std::size_t kLongestNumberText = 4 * kMostDigits;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSeparator(char c) {
    return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/' || c == '\t';
}

// The number with the separators people write between digits dropped, for the cache: these
// never change what libphonenumber reads. Anything else (letters, "#", "*", "ext") stays.
std::string withoutSeparators(std::string_view number) {
    std::string out;
    out.reserve(number.size());
    for (char c : number) {
        if (!isSeparator(c)) out += c;
    }
    return out;
}

// The digits exactly as written, a "+" in front kept when the number starts with one.
std::string writtenDigits(std::string_view number) {
    std::string digits;
    bool plus = false;
    for (char c : number) {
        if (isDigit(c)) {
            digits += c;
        } else if (c == '+' && digits.empty()) {
            plus = true;
        }
    }
    if (plus && !digits.empty()) digits.insert(digits.begin(), '+');
    return digits;
}

constexpr std::size_t kTailDigits = 7;

std::uint32_t lastDigits(std::string_view digits) {
    const std::string_view last =
        digits.substr(digits.size() - std::min(digits.size(), kTailDigits));
    std::uint32_t value = 0;
    for (const char c : last) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    return value + static_cast<std::uint32_t>(last.size()) * 10'000'000u;
}

}  // namespace

NumberTail numberTail(std::string_view number) {
    NumberTail result;
    std::string digits;
    for (const char c : number) {
        if (isDigit(c)) {
            digits += c;
        } else if (!(c == '+' && digits.empty()) && !isSeparator(c)) {
            return result;
        }
    }
    result.plain = true;
    result.digits = digits.size();
    result.tail = lastDigits(digits);
    return result;
}

std::uint32_t tailOfKey(std::string_view key) {
    key = key.substr(0, key.find(';'));
    std::string digits;
    for (char c : key) {
        if (isDigit(c)) digits += c;
    }
    return lastDigits(digits);
}

std::string regionForLanguage(std::string_view languageCode) {
    if (languageCode == "zh_CN") return "CN";
    if (languageCode == "en" || languageCode.starts_with("en_")) return "US";
    return "TW";
}

bool isKnownRegion(std::string_view region) {
    return region.size() == 2 &&
           PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(std::string(region)) != 0;
}

NumberKeys::NumberKeys(std::string region) : region_(std::move(region)) {}

std::string NumberKeys::keyOf(std::string_view number) {
    std::string compact = withoutSeparators(number);
    if (auto found = cache_.find(compact); found != cache_.end()) return found->second;

    std::string key;
    const std::string digits = writtenDigits(compact);
    const std::size_t digitCount = digits.size() - (digits.starts_with('+') ? 1 : 0);
    if (digitCount > kMostDigits || compact.size() > kLongestNumberText) {
        if (digitCount >= kFewestDigits) key = "#" + digits;
        cache_.emplace(std::move(compact), key);
        return key;
    }
    // Digits of other scripts (full-width ０-９, Arabic-Indic, ...) are libphonenumber's to read.
    const bool otherScripts = std::any_of(compact.begin(), compact.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
    });
    if (digitCount >= kFewestDigits || otherScripts) {
        const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
        ++numbersRead_;
        PhoneNumber parsed;
        if (util.Parse(compact, region_, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR &&
            util.IsPossibleNumber(parsed) &&
            std::to_string(parsed.national_number()).size() >= kFewestDigits) {
            util.Format(parsed, PhoneNumberUtil::E164, &key);
            if (parsed.has_extension() && !parsed.extension().empty()) {
                key += ";ext=";
                key += parsed.extension();
            }
        } else if (digitCount >= kFewestDigits) {
            // "#" keeps these apart from every E.164 key.
            key = "#" + digits;
        }
    }
    cache_.emplace(std::move(compact), key);
    return key;
}

bool NumberKeys::same(std::string_view a, std::string_view b) {
    const std::string keyA = keyOf(a);
    return !keyA.empty() && keyA == keyOf(b);
}

}  // namespace qf
