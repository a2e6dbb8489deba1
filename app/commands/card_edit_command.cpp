/*
 * Swaps one card's text between its before and after copies at a fixed place, and restores the
 * selection recorded at the edit each time.
 */
#include "commands/card_edit_command.h"

#include <utility>

#include "document/card_document.h"

namespace qf {

CardEditCommand::CardEditCommand(CardDocument& document, std::size_t place, Svcard before,
                                 Svcard after, int selectedIndex)
    : document_(document),
      place_(place),
      before_(std::move(before)),
      after_(std::move(after)),
      selectedIndex_(selectedIndex) {}

void CardEditCommand::undo() { document_.restoreCard(place_, before_, selectedIndex_); }

void CardEditCommand::redo() { document_.restoreCard(place_, after_, selectedIndex_); }

}  // namespace qf
