// One merge of duplicate cards as an undo step: redo merges the group into its first card,
// undo puts every card back as it was, in its place.
#pragma once

#include <QUndoCommand>

#include <functional>

#include "duplicates/card_merge.h"

namespace qf {

class MyHomePage;

class MergeCommand : public QUndoCommand {
  public:
    // apply runs a document operation with the page redrawing after it.
    MergeCommand(CardMerge merge, MyHomePageState& document,
                 std::function<void(const std::function<void()>&)> apply);

    void redo() override;
    void undo() override;
    // False when the group did not fit the document: nothing changed.
    bool applied() const { return applied_; }

  private:
    CardMerge merge_;
    MyHomePageState& document_;
    std::function<void(const std::function<void()>&)> apply_;
    bool applied_ = false;
};

}  // namespace qf
