#include "merge_command.h"

#include <utility>

#include "my_home_page.h"

namespace qf {

MergeCommand::MergeCommand(MyHomePage& page, CardMerge merge)
    : page_(page), merge_(std::move(merge)) {}

// The merged card gets a new text and the others leave the list: the editor, which points
// to cards, is dropped and the list is read again (StepChange::Everything).
void MergeCommand::redo() {
    page_.applyStep([this] { applied_ = merge_.apply(page_.state()); },
                    MyHomePage::StepChange::Everything);
}

void MergeCommand::undo() {
    if (!applied_) return;
    page_.applyStep([this] { merge_.revert(page_.state()); }, MyHomePage::StepChange::Everything);
    applied_ = false;
}

}  // namespace qf
