// The undo step of Add: undo takes the blank card from the top of the list again and gives
// back the selection it had; redo puts the same card back at the top and selects it. The
// page has added the card when the step is pushed, so the first redo does nothing.
#pragma once

#include <QUndoCommand>

#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

class MyHomePage;

class AddCardCommand : public QUndoCommand {
  public:
    AddCardCommand(MyHomePage& page, int selectedBefore);

    void undo() override;
    void redo() override;

  private:
    MyHomePage& page_;
    int selectedBefore_;
    std::vector<MyHomePageState::PlacedCard> taken_;
    bool done_ = true;
};

}  // namespace qf
