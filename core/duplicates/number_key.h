// "The same telephone number" as a key that can be hashed: two numbers are the same when
// their keys are equal, so finding every pair among n numbers takes n look-ups instead of
// n² comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qf {

// The region numbers without a country code are read in, for a language of the window's
// catalogue: "zh_TW" TW, "zh_CN" CN, "en" US; TW for any other.
std::string regionForLanguage(std::string_view languageCode);

// Where a number may meet its equals, found without libphonenumber (whose reading takes
// some tens of microseconds a number): two numbers with the same key, whose national
// significant numbers have seven digits or more, end in the same seven digits. Finding
// groups asks for keys only where such a tail is shared, or where the number is short or
// not plain. plain: the number holds only ASCII digits, separators and a "+" in front;
// tail: the last seven of its digits (of the key's digits when not plain).
struct NumberTail {
    bool plain = false;
    std::size_t digits = 0;
    std::uint32_t tail = 0;  // the tail's digits as a number, its length in the ten-millions
};
NumberTail numberTail(std::string_view number);
std::uint32_t tailOfKey(std::string_view key);

// True for a region libphonenumber knows: two capital letters such as TW, CN or US.
bool isKnownRegion(std::string_view region);

class NumberKeys {
  public:
    // region: two capital letters (TW, CN, US, ...).
    explicit NumberKeys(std::string region);

    // The key of a number, empty when it cannot be compared (fewer than three digits).
    // A number that libphonenumber reads as a possible number of its region is written in
    // E.164 (so 0912-345-678 and +886 912 345 678 read in TW are "+886912345678"), its
    // extension appended, so that the colleagues behind one switchboard stay apart. Any
    // other number (a short service number, a code, a number too long for its country)
    // is compared by its digits exactly as written, with a leading "+" kept: "110" matches
    // "110", but "1234" does not match "01234" and "345-678" does not match "0912-345-678".
    // A text longer than any number (more than 30 digits, or more than 120 bytes without
    // separators) is compared so too, without being read by libphonenumber.
    std::string keyOf(std::string_view number);

    // keyOf(a) == keyOf(b), both not empty.
    bool same(std::string_view a, std::string_view b);

    const std::string& region() const { return region_; }
    // How many texts were handed to libphonenumber so far (each costs some tens of
    // microseconds, far more for a long one).
    std::size_t numbersRead() const { return numbersRead_; }

  private:
    std::string region_;
    std::size_t numbersRead_ = 0;
    // Keys by the number with its separators dropped: numbers repeat across a file.
    std::unordered_map<std::string, std::string> cache_;
};

}  // namespace qf
