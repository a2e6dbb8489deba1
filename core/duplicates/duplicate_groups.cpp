#include "duplicates/duplicate_groups.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "duplicates/name_key.h"
#include "duplicates/number_key.h"
#include "duplicates/number_region.h"

namespace qf {
namespace {

// Union-find over card positions, with path halving and union by the smaller position, so
// every root is the first card of its group.
class Groups {
  public:
    explicit Groups(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }

    std::size_t root(std::size_t i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void join(std::size_t a, std::size_t b) {
        a = root(a);
        b = root(b);
        if (a == b) return;
        if (b < a) std::swap(a, b);
        parent_[b] = a;
    }

  private:
    std::vector<std::size_t> parent_;
};

// A plain number this short may have a national significant number of fewer than seven
// digits (its tail then differs from its equals'), so it is always read.
constexpr std::size_t kAlwaysKeyedBelow = 10;

// A number a card gives as its office's or its fax: colleagues behind one switchboard share
// it, so it names no person.
bool isSharedNumber(const std::vector<std::string>& types) {
    const auto has = [&](std::string_view type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    return (has("WORK") || has("FAX")) && !has("CELL");
}

}  // namespace

CardContacts readCardContacts(const Svcard& card) {
    CardContacts contacts;
    contacts.name = card.name1();
    const ValueForm form = card.valueForm();
    for (const CardProperty& property : parseProperties(card.textView(), {"TEL", "EMAIL"})) {
        if (property.name == "TEL") {
            std::string number = decodedValue(property);
            if (number.starts_with("tel:") || number.starts_with("TEL:")) number.erase(0, 4);
            if (number.find_first_not_of(" \t") == std::string::npos) continue;
            contacts.telephones.push_back({std::move(number), property.types(), 0});
        } else if (property.name == "EMAIL") {
            std::string address = valueText(property, form);
            if (address.find_first_not_of(" \t") == std::string::npos) continue;
            contacts.emails.push_back(std::move(address));
        }
    }
    return contacts;
}

std::vector<std::vector<std::size_t>> findDuplicateGroups(
    const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& systemRegion,
    DuplicateSearchControl* control) {
    // Says how far the search has come, every few hundred steps, and whether to stop.
    constexpr std::size_t kStepsBetweenLooks = 256;
    const auto stopped = [control](std::size_t step, std::size_t done) {
        if (!control || step % kStepsBetweenLooks != 0) return false;
        control->done.store(done, std::memory_order_relaxed);
        return control->stop.load(std::memory_order_relaxed);
    };
    std::vector<CardContacts> contacts;
    contacts.reserve(cards.size());
    std::vector<std::string> allNumbers;
    for (const auto& card : cards) {
        if (stopped(contacts.size(), contacts.size())) return {};
        contacts.push_back(readCardContacts(*card));
        for (const TelephoneField& telephone : contacts.back().telephones)
            allNumbers.push_back(telephone.number);
    }
    NumberKeys numbers(regionForNumbers(allNumbers, systemRegion));
    Groups groups(cards.size());
    // The first card seen with each key; names, numbers and addresses apart, so that a name
    // that looks like a number never meets one.
    std::unordered_map<std::string, std::size_t> byNumber;
    std::unordered_map<std::string, std::size_t> byName;
    std::unordered_map<std::string, std::size_t> byEmail;
    byNumber.reserve(cards.size() * 2);
    byName.reserve(cards.size());
    const auto link = [&](std::unordered_map<std::string, std::size_t>& seen, std::string key,
                          std::size_t card) {
        if (key.empty()) return;
        const auto [at, inserted] = seen.emplace(std::move(key), card);
        if (!inserted) groups.join(at->second, card);
    };
    // Numbers are read in two passes: first every number's tail, then keys only for the
    // numbers that may have an equal (see numberTail).
    struct Number {
        std::size_t card;
        std::string number;
        NumberTail tail;
        std::string key;
        bool keyed = false;
    };
    std::vector<Number> all;
    all.reserve(cards.size() * 2);
    // Every number's tail, sorted: a tail found twice is shared.
    std::vector<std::uint32_t> tails;
    tails.reserve(cards.size() * 2);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        CardContacts& card = contacts[i];
        link(byName, nameKeyOf(card.name), i);
        for (const std::string& email : card.emails) link(byEmail, nameKeyOf(email), i);
        for (TelephoneField& phone : card.telephones) {
            if (isSharedNumber(phone.types)) continue;
            Number entry{i, std::move(phone.number), {}, {}, false};
            entry.tail = numberTail(entry.number);
            if (!entry.tail.plain) {
                entry.key = numbers.keyOf(entry.number);
                entry.tail.tail = tailOfKey(entry.key);
                entry.keyed = true;
            }
            tails.push_back(entry.tail.tail);
            all.push_back(std::move(entry));
        }
    }
    std::sort(tails.begin(), tails.end());
    const auto shared = [&tails](std::uint32_t tail) {
        const auto [first, last] = std::equal_range(tails.begin(), tails.end(), tail);
        return last - first > 1;
    };
    // The numbers count as many steps as the cards, however many they are.
    for (std::size_t n = 0; n < all.size(); ++n) {
        Number& entry = all[n];
        if (stopped(n, cards.size() + n * cards.size() / all.size())) return {};
        if (!entry.keyed && (entry.tail.digits < kAlwaysKeyedBelow || shared(entry.tail.tail))) {
            entry.key = numbers.keyOf(entry.number);
        }
        link(byNumber, std::move(entry.key), entry.card);
    }

    // Roots are first cards, so walking positions in order lists each group in order and
    // the groups by their first card.
    std::vector<std::vector<std::size_t>> members(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) members[groups.root(i)].push_back(i);
    std::vector<std::vector<std::size_t>> result;
    for (auto& group : members) {
        if (group.size() >= 2) result.push_back(std::move(group));
    }
    if (control) control->done.store(2 * cards.size(), std::memory_order_relaxed);
    return result;
}

std::string groupsAsJsonLines(const std::vector<std::vector<std::size_t>>& groups) {
    std::string out;
    for (const auto& group : groups) {
        out += '[';
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i > 0) out += ',';
            out += std::to_string(group[i] + 1);
        }
        out += "]\n";
    }
    return out;
}

}  // namespace qf
