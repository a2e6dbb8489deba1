// The step of changes that came from an address book: cards replaced by the server's version
// (others' edits, or the user's choice in a conflict), cards others deleted, and cards others
// added, which go in at the end of the list. Undo gives back the cards as they were, at their
// places and with their addresses.
#pragma once

#include <QUndoCommand>

#include <cstddef>
#include <memory>
#include <vector>

#include "card/simple_vcard_parser.h"
#include "document/my_home_page_state.h"

namespace qf {

class CardDocument;

class RemoteChangesCommand : public QUndoCommand {
  public:
    struct Replacement {
        std::size_t place;
        Svcard before;
        Svcard after;
    };

    // removals: places in ascending order, none of them replaced.
    RemoteChangesCommand(CardDocument& document, std::vector<Replacement> replacements,
                         std::vector<std::size_t> removals,
                         std::vector<std::unique_ptr<Svcard>> additions, int selectedIndex);

    void undo() override;
    void redo() override;

    // The cards the step adds (their addresses stay through undo and redo).
    const std::vector<const Svcard*>& addedCards() const { return addedCards_; }

  private:
    CardDocument& document_;
    std::vector<Replacement> replacements_;
    std::vector<std::size_t> removals_;
    std::vector<MyHomePageState::PlacedCard> removed_;  // while applied
    std::vector<MyHomePageState::PlacedCard> added_;    // while undone
    std::vector<const Svcard*> addedCards_;
    int selectedBefore_;
    int selectedAfter_;
};

}  // namespace qf
