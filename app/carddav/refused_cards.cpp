/*
 * Keeps the server's refusals of cards, each mark holding the card's address, its UID and the
 * reason. markOf finds a card's mark by address first and by UID second, so refused(), stored(),
 * keepOnly() and reasonOf() all agree on which mark belongs to a card. refused() overwrites a mark
 * rather than adding a second one, stored() erases it, and keepOnly() prunes the list to the cards
 * one save sent.
 */
#include "refused_cards.h"

#include <algorithm>

#include "card/simple_vcard_parser.h"
#include "carddav/card_identity.h"

namespace qf {

const RefusedCards::Mark* RefusedCards::markOf(const Svcard& card,
                                               const std::optional<std::string>& uid) const {
    for (const Mark& mark : marks_) {
        if (mark.card == &card) return &mark;
    }
    if (!uid) return nullptr;
    // Marks saved with an empty UID are skipped, so two cards that both lack a UID never share a
    // mark.
    for (const Mark& mark : marks_) {
        if (!mark.uid.empty() && mark.uid == *uid) return &mark;
    }
    return nullptr;
}

std::optional<QString> RefusedCards::reasonOf(const Svcard& card) const {
    // Skips parsing the card's UID when nothing is marked.
    if (marks_.empty()) return std::nullopt;
    const Mark* mark = markOf(card, carddav::uidOf(card.textView()));
    if (!mark) return std::nullopt;
    return mark->reason;
}

void RefusedCards::refused(const Svcard& card, const QString& reason) {
    const std::optional<std::string> uid = carddav::uidOf(card.textView());
    if (const Mark* known = markOf(card, uid)) {
        // markOf returns a const pointer into marks_, and its offset gives the index to update in
        // place. This also refreshes the address when the match was by UID.
        Mark& mark = marks_[static_cast<std::size_t>(known - marks_.data())];
        mark.card = &card;
        mark.reason = reason;
        return;
    }
    marks_.push_back({&card, uid.value_or(std::string()), reason});
}

void RefusedCards::stored(const Svcard& card) {
    const std::optional<std::string> uid = carddav::uidOf(card.textView());
    // Erases every mark on this address or this UID, so a card stored after a merge also clears a
    // mark kept under its old address.
    std::erase_if(marks_, [&](const Mark& mark) {
        return mark.card == &card || (uid && !mark.uid.empty() && mark.uid == *uid);
    });
}

void RefusedCards::keepOnly(const std::vector<const Svcard*>& sent) {
    if (marks_.empty()) return;
    // Marks that no sent card matches are dropped, and the marks that survive keep their order.
    std::vector<bool> kept(marks_.size(), false);
    for (const Svcard* card : sent) {
        const Mark* mark = markOf(*card, carddav::uidOf(card->textView()));
        if (!mark) continue;
        const auto at = static_cast<std::size_t>(mark - marks_.data());
        marks_[at].card = card;  // the card's address now, if a merge gave it another
        kept[at] = true;
    }
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        if (kept[i]) marks.push_back(std::move(marks_[i]));
    }
    marks_ = std::move(marks);
}

}  // namespace qf
