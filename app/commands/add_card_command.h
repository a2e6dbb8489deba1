// The step of Add: redo puts a blank card at the top of the list and selects it; undo takes
// that card out again and gives back the selection it had. A redo after an undo puts back
// the very card the undo took, with whatever it held.
#pragma once

#include <QUndoCommand>

#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

class CardDocument;

class AddCardCommand : public QUndoCommand {
  public:
    AddCardCommand(CardDocument& document, int selectedBefore);

    void undo() override;
    void redo() override;

  private:
    CardDocument& document_;
    int selectedBefore_;
    // The card the last undo took out; empty before the first one.
    std::vector<MyHomePageState::PlacedCard> taken_;
};

}  // namespace qf
