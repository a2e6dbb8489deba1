// The step of deleting the ticked cards. It keeps the cards taken out (their text, their
// ticks, their places): redo takes the cards at the places out and drops the selection; undo
// puts them back where they were and gives back the selection.
#pragma once

#include <QUndoCommand>

#include <cstddef>
#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

class CardDocument;

class DeleteCardsCommand : public QUndoCommand {
  public:
    // places: ascending, each naming a card.
    DeleteCardsCommand(CardDocument& document, std::vector<std::size_t> places, int selectedBefore);

    void undo() override;
    void redo() override;

  private:
    CardDocument& document_;
    std::vector<std::size_t> places_;
    std::vector<MyHomePageState::PlacedCard> taken_;
    int selectedBefore_;
};

}  // namespace qf
