/*
 * Adds a blank card at place 0 on the first redo, then moves that same card out and back on each
 * later undo and redo.
 */
#include "commands/add_card_command.h"

#include <utility>

#include "document/card_document.h"

namespace qf {

AddCardCommand::AddCardCommand(CardDocument& document, int selectedBefore)
    : document_(document), selectedBefore_(selectedBefore) {}

void AddCardCommand::undo() { taken_ = document_.takeCards({0}, selectedBefore_); }

void AddCardCommand::redo() {
    // Empty only on the first redo.
    if (taken_.empty()) {
        document_.insertNewCard();
        return;
    }
    document_.putCards(std::exchange(taken_, {}), 0);
}

}  // namespace qf
