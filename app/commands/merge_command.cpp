#include "commands/merge_command.h"

#include <utility>

#include "document/card_document.h"

namespace qf {

MergeCommand::MergeCommand(CardDocument& document, CardMerge merge)
    : document_(document), merge_(std::move(merge)) {}

// The merged card gets a new text and the others leave the list: cards may get new
// addresses, so the document replaces them as a whole.
void MergeCommand::redo() {
    document_.replaceCards([this](MyHomePageState& state) { applied_ = merge_.apply(state); });
}

void MergeCommand::undo() {
    if (!applied_) return;
    document_.replaceCards([this](MyHomePageState& state) { merge_.revert(state); });
    applied_ = false;
}

}  // namespace qf
