// The question asked before a spreadsheet is imported while contacts are open: "Add to these
// contacts" (the default, which keeps everything open now), "Replace them", or Cancel
// (Escape).
#pragma once

#include "shell/platform.h"

class QWidget;

namespace qf {

class ImportQuestionBox {
  public:
    // Shows the question over parent and waits for the answer.
    static ImportAnswer ask(QWidget* parent, const ImportQuestion& question);
};

}  // namespace qf
