// The panel in which the selected card is edited: the name field, up to four telephone rows
// and the note row. A field writes into the card when it loses keyboard focus (a field the
// user emptied removes its value), then reports the change with cardWritten().
#pragma once

#include <QWidget>

#include <array>
#include <vector>

#include "card/simple_vcard_parser.h"

class QLabel;

namespace qf {

class EditorLineEdit;
class InfoEditorCell;
class PhoneEditorCell;

class CardEditor : public QWidget {
    Q_OBJECT

  public:
    // The panel shows at most this many telephone rows.
    static constexpr int maxPhoneRows = 4;

    // A newly shown panel: the name field stays empty for 150 ms, then shows the card's name.
    // The telephone rows and the note row are filled at once.
    explicit CardEditor(Svcard* card, QWidget* parent = nullptr);
    ~CardEditor() override;

    // Hands the panel a card at a later drawing of the window (the same card or another):
    // refreshes at once, without the delay. Text the user typed into a field and has not
    // yet written goes into the card the panel held before, first.
    void setCard(Svcard* card);
    Svcard* card() const { return card_; }

    // Reloads the name field from the card and redraws the rows. Text the user typed and has
    // not yet written is written into the card first.
    void refreshData();

    // Writes the text of the panel's focused field into the card as a loss of focus would,
    // so that typed text survives actions that take no focus (a tick, the language label,
    // saving by shortcut). Returns true when something was written.
    bool commitFocusedField();

    // After commitFocusedField: the focus leaves the panel, as at a click outside the field,
    // without writing the field again.
    void leaveFocusedField();
    // The object name of the panel's focused field (empty when none has the focus), and the
    // focus given back to the field of that name, when it shows.
    QString focusedFieldName() const;
    void focusField(const QString& name);

    // Whether the panel shows the same name, telephone numbers and note for both cards.
    static bool showsTheSame(Svcard a, Svcard b);

    // The number of telephone rows shown.
    int phoneRowCount() const;

    // True when a field holds typed text not yet written into the card that differs from it.
    bool hasUnwrittenChange() const;
    // The fields in the order the Tab key walks them: name, the telephones, the note.
    std::vector<EditorLineEdit*> fields() const;

  signals:
    // The user changed the text of a field (it is not yet written).
    void typed();
    // A field wrote into the card.
    void cardWritten();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void writeName(const std::string& name);
    void loadName();
    void reloadRows();
    void writeUnwrittenEdits();

    Svcard* card_;
    QLabel* nameLabel_;
    EditorLineEdit* nameField_;
    std::array<PhoneEditorCell*, maxPhoneRows> phoneRows_{};
    InfoEditorCell* infoRow_;
    // The card's number of lines when the rows last read their line positions.
    std::size_t rowsLineCount_ = 0;
};

}  // namespace qf
