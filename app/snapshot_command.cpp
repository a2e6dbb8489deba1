/*
 * Undo and redo swap the whole page state between the two snapshots taken around a change. Each
 * swap runs inside the page's applyStep as a list change.
 */
#include "snapshot_command.h"

#include <utility>

#include "my_home_page.h"

namespace qf {

SnapshotCommand::SnapshotCommand(MyHomePage& page, MyHomePageState::Snapshot before,
                                 MyHomePageState::Snapshot after)
    : page_(page), before_(std::move(before)), after_(std::move(after)) {}

void SnapshotCommand::put(const MyHomePageState::Snapshot& snapshot) {
    page_.applyStep([this, &snapshot] { page_.state().restore(snapshot); },
                    MyHomePage::StepChange::List);
}

void SnapshotCommand::undo() { put(before_); }

void SnapshotCommand::redo() {
    // done_ starts true, so the first redo only clears it and returns.
    if (std::exchange(done_, false)) return;
    put(after_);
}

}  // namespace qf
