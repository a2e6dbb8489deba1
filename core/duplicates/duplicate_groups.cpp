#include "duplicates/duplicate_groups.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "duplicates/name_key.h"
#include "duplicates/number_key.h"
#include "export/card_fields.h"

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

}  // namespace

std::vector<std::vector<std::size_t>> findDuplicateGroups(
    const std::vector<std::unique_ptr<Svcard>>& cards, const std::string& region,
    DuplicateSearchControl* control) {
    // Says how far the search has come, every few hundred steps, and whether to stop.
    constexpr std::size_t kStepsBetweenLooks = 256;
    const auto stopped = [control](std::size_t step, std::size_t done) {
        if (!control || step % kStepsBetweenLooks != 0) return false;
        control->done.store(done, std::memory_order_relaxed);
        return control->stop.load(std::memory_order_relaxed);
    };
    NumberKeys numbers(region);
    Groups groups(cards.size());
    // The first card seen with each key; names and numbers apart, so that a name that looks
    // like a number never meets one.
    std::unordered_map<std::string, std::size_t> byNumber;
    std::unordered_map<std::string, std::size_t> byName;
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
        if (stopped(i, i)) return {};
        CardFields fields = readCardFields(*cards[i]);
        link(byName, nameKeyOf(fields.name), i);
        for (CardPhone& phone : fields.phones) {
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
