// The undo step of one field written into a card: the card's text before and after, and the
// selection at the time. The field has already written the card when the step is pushed, so
// the first redo does nothing.
#pragma once

#include <QUndoCommand>

#include <cstddef>

#include "card/simple_vcard_parser.h"

namespace qf {

class MyHomePage;

class CardEditCommand : public QUndoCommand {
  public:
    CardEditCommand(MyHomePage& page, std::size_t place, Svcard before, Svcard after,
                    int selectedIndex);

    void undo() override;
    void redo() override;

  private:
    void put(const Svcard& text);

    MyHomePage& page_;
    std::size_t place_;
    Svcard before_;
    Svcard after_;
    int selectedIndex_;
    bool done_ = true;
};

}  // namespace qf
