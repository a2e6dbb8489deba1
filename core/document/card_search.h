// Finding cards by what the contact list and the editor show of them: a card matches a query
// when its name, its note, an e-mail address, its organisation, a postal address or a group
// holds the query's text, ignoring case, or when the query reads as a telephone number and
// one of the card's numbers holds its digits ("0912 345" finds "0912-345-678"). Every card gets a
// search key made once from its lines and kept until the card changes, so that a search walks short
// keys instead of card texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "card/simple_vcard_parser.h"

namespace qf {

// UTF-8 text in lower case for comparisons that ignore case: ASCII, Latin-1, Latin
// Extended-A and Additional, Greek, Cyrillic and the fullwidth Latin letters. Characters
// without case (Chinese among them) and bytes that are not UTF-8 stay as they are.
void appendFolded(std::string& out, std::string_view text);
std::string foldCase(std::string_view text);

struct SearchQuery {
    // The typed text in lower case, control characters left out; empty: every card matches.
    std::string text;
    // Its digits when it reads as a telephone number (digits, spaces and "+-()./" only, at
    // least one digit); empty otherwise.
    std::string digits;

    bool empty() const { return text.empty(); }
    bool operator==(const SearchQuery&) const = default;
};

SearchQuery makeSearchQuery(std::string_view typed);

// True when every card that matches narrower also matches wider, so that a search for
// narrower may look at wider's result alone (a query extended by typing).
bool narrows(const SearchQuery& narrower, const SearchQuery& wider);

// The key of a card: the digits of each of its telephone numbers, then its name, its note,
// its e-mail addresses, organisation, postal addresses and groups, decoded and folded. Read
// from the card's lines without keeping them.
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
