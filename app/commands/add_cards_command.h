// The step of adding the cards of an import after the cards open: redo puts them at the end
// and selects the first of them; undo takes them out again and gives back the selection.
#pragma once

#include <QUndoCommand>

#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

class CardDocument;

class AddCardsCommand : public QUndoCommand {
  public:
    // cards: placed at the end of the document, in their order.
    AddCardsCommand(CardDocument& document, std::vector<MyHomePageState::PlacedCard> cards,
                    int selectedBefore);

    void undo() override;
    void redo() override;

  private:
    CardDocument& document_;
    std::vector<std::size_t> places_;
    std::vector<MyHomePageState::PlacedCard> cards_;
    int selectedBefore_;
};

}  // namespace qf
