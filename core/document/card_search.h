// Finding cards by what the contact list and the editor show of them: a card matches a query
// when its name, its note, an e-mail address, its organisation, a postal address or a group
// holds the query's text, ignoring case, accents and width ("zoe" finds "Zoë", "ＡＮＮ" finds
// "Ann"), or when the query reads as a telephone number and one of the card's numbers holds
// its digits ("0912 345" finds "0912-345-678") or is the same number as the duplicate finder
// reads it ("0912345678" finds "+886 912 345 678"). Every card gets a search key made once
// from its lines and kept until the card changes, so that a search walks short keys instead
// of card texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// UTF-8 text folded for comparisons that ignore case, accents and width: the compatibility
// decomposition (NFKD) of the case-folded text without its combining marks, so "Zoë", "ZOE"
// and "ｚｏｅ" all fold to "zoe". Chinese characters and Hangul syllables stay as they are,
// and so do bytes that are not UTF-8. (A build without ICU folds the case of Latin, Greek and
// Cyrillic letters and the width of the fullwidth ASCII forms only.)
void appendFolded(std::string& out, std::string_view text);
std::string foldCase(std::string_view text);

class NumberKeys;

struct SearchQuery {
    // The typed text folded, control characters left out; empty: every card matches.
    std::string text;
    // Its digits when it reads as a telephone number (digits, spaces and "+-()./" only, at
    // least one digit); empty otherwise.
    std::string digits;
    // When the number is a whole one in the query's region: its key as the duplicate finder
    // makes it ("+886912345678"), the last seven digits of that key, and the reader of the
    // cards' numbers (which keeps what it has read). Empty otherwise.
    std::string numberKey;
    std::string numberTail;
    std::shared_ptr<NumberKeys> numbers;

    bool empty() const { return text.empty(); }
    bool operator==(const SearchQuery& other) const {
        return text == other.text && digits == other.digits && numberKey == other.numberKey;
    }
};

// region: two capital letters (TW, US, ...) in which a number without country code is read;
// empty: the region of the system's locale, or else of the interface's language.
SearchQuery makeSearchQuery(std::string_view typed, std::string_view region = {});
// The region makeSearchQuery reads numbers in when it is given none.
std::string defaultSearchRegion();

// True when every card that matches narrower also matches wider, so that a search for
// narrower may look at wider's result alone (a query extended by typing).
bool narrows(const SearchQuery& narrower, const SearchQuery& wider);

// The key of a card: the digits of each of its telephone numbers (with the "+" of an
// international one), then its name, its note, its e-mail addresses, organisation, postal
// addresses and groups, decoded and folded. Read from the card's lines without keeping them.
std::string searchKeyOf(const Svcard& card);
bool keyMatches(std::string_view key, const SearchQuery& query);
inline bool cardMatches(const Svcard& card, const SearchQuery& query) {
    return keyMatches(searchKeyOf(card), query);
}

// The keys of a document's cards by position, made when first asked for and kept in one
// buffer. Whoever changes the cards tells it, so that no key outlives its card's text.
class CardSearchKeys {
  public:
    // The document now holds count cards, none of them with a key yet.
    void reset(std::size_t count);
    // count cards were inserted before position at, or removed from it on.
    void insert(std::size_t at, std::size_t count);
    void erase(std::size_t at, std::size_t count);
    // The card at position at changed; its key is made again when next asked for.
    void invalidate(std::size_t at);

    std::size_t size() const { return count_; }
    bool has(std::size_t at) const { return at < slots_.size() && slots_[at].begin != kNone; }
    // The key of card, which stands at position at; made now when missing.
    std::string_view key(std::size_t at, const Svcard& card);
    // Bytes held: the buffer's capacity and the table of positions.
    std::size_t memoryBytes() const;

  private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t begin = kNone;
        std::uint64_t length = 0;
    };
    void compact();

    std::string buffer_;
    // Empty until the first key is made: a document nobody searches pays nothing for keys
    // when cards come and go.
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::size_t unused_ = 0;  // bytes of the buffer that no slot refers to any more
};

}  // namespace qf
