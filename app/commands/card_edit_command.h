// The step of one field written into a card: the card's text before and after, and the
// selection at the time. It is pushed once the field has written the card, so its first redo
// finds the card as it would make it and changes nothing.
#pragma once

#include <QUndoCommand>

#include <cstddef>

#include "card/simple_vcard_parser.h"

namespace qf {

class CardDocument;

class CardEditCommand : public QUndoCommand {
  public:
    CardEditCommand(CardDocument& document, std::size_t place, Svcard before, Svcard after,
                    int selectedIndex);

    void undo() override;
    void redo() override;

  private:
    CardDocument& document_;
    std::size_t place_;
    Svcard before_;
    Svcard after_;
    int selectedIndex_;
};

}  // namespace qf
