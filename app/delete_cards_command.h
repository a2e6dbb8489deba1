// The undo step of deleting the ticked cards. It keeps the cards taken out (their text, their
// ticks, their places): undo puts them back where they were and gives back the selection;
// redo takes the same cards out again. The page has deleted the cards when the step is
// pushed, so the first redo does nothing.
#pragma once

#include <QUndoCommand>

#include <cstddef>
#include <vector>

#include "document/my_home_page_state.h"

namespace qf {

class MyHomePage;

class DeleteCardsCommand : public QUndoCommand {
  public:
    DeleteCardsCommand(MyHomePage& page, std::vector<MyHomePageState::PlacedCard> taken,
                       int selectedBefore);

    void undo() override;
    void redo() override;

  private:
    MyHomePage& page_;
    std::vector<std::size_t> places_;
    std::vector<MyHomePageState::PlacedCard> taken_;
    int selectedBefore_;
    bool done_ = true;
};

}  // namespace qf
