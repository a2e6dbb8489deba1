// Names in the order of a language: the collation of Traditional Chinese (stroke order),
// Simplified Chinese (pinyin) or English (the common order of Latin letters, which also
// places the letters of other scripts), made by ICU. A collation turns a name into a key of
// bytes that compares as the names do, so that a long list is ordered by comparing keys made
// once per card. A build without ICU orders names by their case-folded text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The positions 0..keys.size()-1 ordered by their keys; equal keys keep their positions'
// order (cards of one name stay in file order).
std::vector<std::uint32_t> orderOfKeys(const std::vector<std::string>& keys);

// Texts ordered in the language (the list's groups), equal ones once.
std::vector<std::string> sortedTexts(std::vector<std::string> texts,
                                     const NameCollation& collation);

}  // namespace qf
