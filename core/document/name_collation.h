// Names in the order of a language: the collation of Traditional Chinese (stroke order),
// Simplified Chinese (pinyin) or English (the common order of Latin letters, which also
// places the letters of other scripts), made by ICU. A collation turns a name into a key of
// bytes that compares as the names do, so that a long list is ordered by comparing keys made
// once per card. A build without ICU orders names by their case-folded text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class Svcard;

class NameCollation {
  public:
    // language: a locale name as the catalogue has it ("zh_TW", "zh_CN", "en"); another
    // language, or an empty one, orders as English.
    explicit NameCollation(std::string_view language = {});
    ~NameCollation();
    NameCollation(const NameCollation& other);
    NameCollation& operator=(const NameCollation& other);

    const std::string& language() const { return language_; }
    // The key of a UTF-8 text: keys compare (as bytes) as their texts do in the language.
    std::string key(std::string_view text) const;
    // True when a comes before b in the language.
    bool less(std::string_view a, std::string_view b) const { return key(a) < key(b); }

  private:
    struct Impl;
    std::string language_;
    std::unique_ptr<Impl> impl_;
};

// The groups of a card: the names of every CATEGORIES line, decoded, in order, no repeats.
std::vector<std::string> groupsOf(const Svcard& card);

// What a list needs to order and narrow one card: the key of its name as the list shows it
// (Svcard::name1) and its groups.
struct CardOrderFacts {
    std::string nameKey;
    std::vector<std::string> groups;
};
CardOrderFacts orderFactsOf(const Svcard& card, const NameCollation& collation);

// The keys of a document's cards, one by position, held in one piece of memory: a million
// keys of some twenty bytes take some thirty megabytes, not the ten times more a string
// each would. A key set again is written anew; the old bytes go when the table is compacted,
// as it is once they are more than the live ones.
class KeyTable {
  public:
    std::size_t size() const { return spans_.size(); }
    std::string_view operator[](std::size_t position) const {
        const Span& span = spans_[position];
        return std::string_view(bytes_).substr(span.at, span.size);
    }
    void reserve(std::size_t keys, std::size_t bytes);
    void push_back(std::string_view key);
    void set(std::size_t position, std::string_view key);
    // count empty keys before position.
    void insert(std::size_t position, std::size_t count);
    void erase(std::size_t position, std::size_t count);
    void clear();

    // The longest key kept: a longer one is cut there.
    static constexpr std::size_t kLongestKey = std::size_t{1} << 16;

  private:
    struct Span {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    // The key written after the others, cut at kLongestKey; where it stands.
    Span append(std::string_view key);
    void compactWhenWasteful();

    std::string bytes_;
    std::vector<Span> spans_;
    std::size_t liveBytes_ = 0;
};

// The positions 0..keys.size()-1 ordered by their keys (a KeyTable, or a list of strings);
// equal keys keep their positions' order (cards of one name stay in file order).
template <typename Keys>
std::vector<std::uint32_t> orderOfKeys(const Keys& keys) {
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
        return std::string_view(keys[a]) < std::string_view(keys[b]);
    });
    return order;
}

// Texts ordered in the language (the list's groups), equal ones once.
std::vector<std::string> sortedTexts(std::vector<std::string> texts,
                                     const NameCollation& collation);

}  // namespace qf
