// Opens arbitrary text as cards and finds the groups of duplicates in the region the first
// byte picks. The groups must be well formed (two cards or more, ascending, ordered by their
// first card, no card twice) and complete where the answer is plain: two cards with the same
// non-blank name, or with numbers written with the same three digits or more and nothing
// else, are in one group. An office's or a fax number (WORK or FAX, not CELL) is shared by
// colleagues and links no cards. A second run gives the same groups.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/my_home_page_state.h"
#include "duplicates/duplicate_groups.h"
#include "duplicates/name_key.h"
#include "export/card_fields.h"
#include "log.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The number when it is written with ASCII digits only, at least three of them; else empty.
std::string plainDigits(const std::string& number) {
    if (number.size() < 3) return {};
    for (const char c : number) {
        if (c < '0' || c > '9') return {};
    }
    return number;
}

bool isOfficeNumber(const std::vector<std::string>& types) {
    const auto has = [&](const char* type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    return (has("WORK") || has("FAX")) && !has("CELL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        qf::log::setSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    static const char* const kRegions[] = {"TW", "CN", "US", "JP", "DE"};
    const std::string region = kRegions[data[0] % 5];
    qf::MyHomePageState document;
    document.openText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "in.vcf");
    const auto& cards = document.cards;

    const std::vector<std::vector<std::size_t>> groups = qf::findDuplicateGroups(cards, region);
    std::vector<std::size_t> groupOf(cards.size(), static_cast<std::size_t>(-1));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<std::size_t>& group = groups[g];
        check(group.size() >= 2);
        check(std::is_sorted(group.begin(), group.end()));
        check(g == 0 || groups[g - 1].front() < group.front());
        for (const std::size_t card : group) {
            check(card < cards.size());
            check(groupOf[card] == static_cast<std::size_t>(-1));
            groupOf[card] = g;
        }
    }
    // Cards that plainly match share a group.
    std::unordered_map<std::string, std::size_t> firstWithName;
    std::unordered_map<std::string, std::size_t> firstWithNumber;
    const auto together = [&](std::size_t a, std::size_t b) {
        check(groupOf[a] != static_cast<std::size_t>(-1) && groupOf[a] == groupOf[b]);
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const qf::CardFields fields = qf::readCardFields(*cards[i]);
        if (const std::string key = qf::nameKeyOf(fields.name); !key.empty()) {
            const auto [at, added] = firstWithName.emplace(key, i);
            if (!added) together(at->second, i);
        }
        for (const qf::TelephoneField& phone : qf::readCardContacts(*cards[i]).telephones) {
            if (isOfficeNumber(phone.types)) continue;
            if (const std::string digits = plainDigits(phone.number); !digits.empty()) {
                const auto [at, added] = firstWithNumber.emplace(digits, i);
                // A card may hold one number twice: that makes no group.
                if (!added && at->second != i) together(at->second, i);
            }
        }
    }
    check(qf::findDuplicateGroups(cards, region) == groups);
    return 0;
}
