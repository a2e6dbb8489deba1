/*
 * Moves a batch of imported cards into and out of the document at the places recorded when the
 * command was built.
 */
#include "commands/add_cards_command.h"

#include <utility>

#include "document/card_document.h"

namespace qf {

AddCardsCommand::AddCardsCommand(CardDocument& document,
                                 std::vector<MyHomePageState::PlacedCard> cards, int selectedBefore)
    : document_(document), cards_(std::move(cards)), selectedBefore_(selectedBefore) {
    places_.reserve(cards_.size());
    for (const MyHomePageState::PlacedCard& placed : cards_) places_.push_back(placed.place);
}

void AddCardsCommand::undo() { cards_ = document_.takeCards(places_, selectedBefore_); }

void AddCardsCommand::redo() {
    // Selects the first added card; with no cards, the selection from before stays.
    const int first = places_.empty() ? selectedBefore_ : static_cast<int>(places_.front());
    document_.putCards(std::exchange(cards_, {}), first);
}

}  // namespace qf
