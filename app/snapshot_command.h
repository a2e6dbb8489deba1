// An undo step for changes that touch many cards at once (merging duplicates and the like):
// it holds a copy of every card and the selection before and after the change. Pushed through
// MyHomePage::changeAsOneStep, which has made the change already, so the first redo does
// nothing.
#pragma once

#include <QUndoCommand>

#include "document/my_home_page_state.h"

namespace qf {

class MyHomePage;

class SnapshotCommand : public QUndoCommand {
  public:
    SnapshotCommand(MyHomePage& page, MyHomePageState::Snapshot before,
                    MyHomePageState::Snapshot after);

    void undo() override;
    void redo() override;

  private:
    void put(const MyHomePageState::Snapshot& snapshot);

    MyHomePage& page_;
    MyHomePageState::Snapshot before_;
    MyHomePageState::Snapshot after_;
    bool done_ = true;
};

}  // namespace qf
