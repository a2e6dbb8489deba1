// The panel in which the selected card is edited: the name field, up to four telephone rows
// and the note row. A field writes into the card when it loses keyboard focus with a
// non-empty text, then reports the change with onChanged(false).
#pragma once

#include <QWidget>

#include <functional>

#include "simple_vcard_parser.h"

namespace qf {

class CardEditor : public QWidget {
    Q_OBJECT

  public:
    using ChangedCallback = std::function<void(bool)>;

    // A newly shown panel: the name field stays empty for 150 ms, then shows the card's name.
    // The telephone rows and the note row are filled at once.
    CardEditor(Svcard* card, ChangedCallback onChanged, QWidget* parent = nullptr);
    ~CardEditor() override;

    // Hands the panel a card at a later drawing of the window (the same card or another):
    // refreshes at once, without the delay.
    void setCard(Svcard* card, ChangedCallback onChanged);
    Svcard* card() const { return card_; }

    // Reloads the name field from the card and redraws the rows.
    void refreshData();

    // Writes the text of the panel's focused field into the card as a loss of focus would,
    // so that typed text survives actions that take no focus (a tick, the language label,
    // saving by shortcut). Returns true when something was written.
    bool commitFocusedField();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    Svcard* card_;
    ChangedCallback onChanged_;
};

}  // namespace qf
