// One merge of duplicate cards as a step of the document's undo stack: redo merges the
// group into its first card, undo puts every card back as it was, in its place.
#pragma once

#include <QUndoCommand>

#include "duplicates/card_merge.h"

namespace qf {

class MyHomePage;

class MergeCommand : public QUndoCommand {
  public:
    MergeCommand(MyHomePage& page, CardMerge merge);

    void redo() override;
    void undo() override;
    // False when the group did not fit the document: nothing changed.
    bool applied() const { return applied_; }

  private:
    MyHomePage& page_;
    CardMerge merge_;
    bool applied_ = false;
};

}  // namespace qf
