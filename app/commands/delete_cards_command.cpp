/*
 * Takes the cards at the given places out on redo, keeping them with their places, and puts them
 * back on undo with the earlier selection.
 */
#include "commands/delete_cards_command.h"

#include <utility>

#include "document/card_document.h"

namespace qf {

DeleteCardsCommand::DeleteCardsCommand(CardDocument& document, std::vector<std::size_t> places,
                                       int selectedBefore)
    : document_(document), places_(std::move(places)), selectedBefore_(selectedBefore) {}

void DeleteCardsCommand::undo() { document_.putCards(std::exchange(taken_, {}), selectedBefore_); }

void DeleteCardsCommand::redo() { taken_ = document_.takeCards(places_, -1); }

}  // namespace qf
