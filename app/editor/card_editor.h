// The panel in which the selected card is edited: every field a contact has. Beside the name
// its photo; behind the "More" toggle the name's parts and the nickname; then any number of
// telephones, e-mail addresses and postal addresses (each with its kind and a remove button,
// and an add button below them), the organisation and job title, the birthday, any number of
// web sites, the groups as tags and the note on several lines. A field writes into the card
// when it loses keyboard focus after the user changed it (an emptied field removes its value)
// and the panel reports the change with cardWritten(), then shows the card again. Showing a
// card changes nothing in it.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "card/simple_vcard_parser.h"

class QGridLayout;
class QLabel;
class QToolButton;

namespace qf {

class AddressList;
class EditorLineEdit;
class EditorTextEdit;
class EntryList;
class GroupTags;
class PhotoView;

class CardEditor : public QWidget {
    Q_OBJECT

  public:
    // A newly shown panel: the name field stays empty for 150 ms, then shows the card's name.
    // The other fields are filled at once.
    explicit CardEditor(Svcard* card, QWidget* parent = nullptr);
    ~CardEditor() override;

    // Hands the panel a card at a later drawing of the window (the same card or another):
    // refreshes at once, without the delay. Text the user typed into a field and has not
    // yet written goes into the card the panel held before, first.
    void setCard(Svcard* card);
    Svcard* card() const { return card_; }

    // Reloads every field from the card. Text the user typed and has not yet written is
    // written into the card first.
    void refreshData();

    // Writes the text of the panel's focused field into the card as a loss of focus would,
    // so that typed text survives actions that take no focus (a tick, the language label,
    // saving by shortcut). Returns true when something was written.
    bool commitFocusedField();

    // After commitFocusedField: the focus leaves the panel, as at a click outside the field,
    // without writing the field again.
    void leaveFocusedField();
    // The object name of the panel's focused widget (empty when none has the focus), and the
    // focus given back to the widget of that name, when it shows.
    QString focusedFieldName() const;
    void focusField(const QString& name);

    // Whether the panel shows the same fields for both cards.
    static bool showsTheSame(const Svcard& a, const Svcard& b);

    // The number of telephone rows shown.
    int phoneRowCount() const;

    // Asks the user for an image file when a photo is to be set.
    void setPhotoChooser(std::function<std::optional<QString>()> chooser);

    // True when a field holds typed text not yet written into the card that differs from it.
    bool hasUnwrittenChange() const;
    // The single-line fields, in the order the Tab key walks them.
    std::vector<EditorLineEdit*> fields() const;
    // Every widget the Tab key walks, in order.
    std::vector<QWidget*> tabChain() const;

  signals:
    // The user changed the text of a field (it is not yet written).
    void typed();
    // A field wrote into the card.
    void cardWritten();
    // Rows came or went: the Tab order is to be made again.
    void tabChainChanged();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    EditorLineEdit* makeField(const char* objectName, QLabel* label);
    void retranslate();
    void loadName();
    void reloadFields(bool keepOpenRows);
    void writeUnwrittenEdits();
    void setWritesOnFocusOut(bool on);
    // Runs edit on the card; when it changed the card, reports it and shows the card again.
    void edit(const std::function<bool(Svcard&)>& change);
    void writeNamePart(int part, const std::string& text);
    void writeBirthdayText(const std::string& text);

    Svcard* card_;
    QLabel* nameLabel_;
    EditorLineEdit* nameField_;
    QToolButton* moreButton_;
    QWidget* partsBox_;
    std::vector<QLabel*> partLabels_;
    std::vector<EditorLineEdit*> partFields_;  // family, given, middle, prefix, suffix, nickname
    PhotoView* photo_;
    EntryList* phones_;
    EntryList* emails_;
    AddressList* addresses_;
    QLabel* organisationLabel_;
    EditorLineEdit* organisationField_;
    QLabel* titleLabel_;
    EditorLineEdit* titleField_;
    QLabel* birthdayLabel_;
    EditorLineEdit* birthdayField_;
    EntryList* urls_;
    GroupTags* groups_;
    QLabel* noteLabel_;
    EditorTextEdit* noteField_;
};

}  // namespace qf
