#include "merge_command.h"

namespace qf {

MergeCommand::MergeCommand(CardMerge merge, MyHomePageState& document,
                           std::function<void(const std::function<void()>&)> apply)
    : merge_(std::move(merge)), document_(document), apply_(std::move(apply)) {}

void MergeCommand::redo() {
    apply_([this] { applied_ = merge_.apply(document_); });
}

void MergeCommand::undo() {
    if (!applied_) return;
    apply_([this] { merge_.revert(document_); });
    applied_ = false;
}

}  // namespace qf
