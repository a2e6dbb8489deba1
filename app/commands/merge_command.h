// One merge of duplicate cards as a step: redo merges the group into its first card, undo
// puts every card back as it was, in its place.
#pragma once

#include <QUndoCommand>

#include "duplicates/card_merge.h"

namespace qf {

class CardDocument;

class MergeCommand : public QUndoCommand {
  public:
    MergeCommand(CardDocument& document, CardMerge merge);

    void redo() override;
    void undo() override;

  private:
    CardDocument& document_;
    CardMerge merge_;
    bool applied_ = false;
};

}  // namespace qf
