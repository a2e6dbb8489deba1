// The last row of the card editor: a labelled free-text field for one text property of the
// card, chosen by the row's kind. The one kind is the note, shown decoded from
// quoted-printable and written back through modifyInfo when the field loses keyboard focus.
#pragma once

#include <QString>
#include <QWidget>

#include <string>

#include "card/simple_vcard_parser.h"

class QLabel;

namespace qf {

class EditorLineEdit;

// The kinds of info row.
enum class InfoType { note };

// "InfoType." followed by the kind's name, e.g. "InfoType.note".
std::string toString(InfoType type);

class InfoEditorCell : public QWidget {
    Q_OBJECT

  public:
    InfoEditorCell(Svcard* card, InfoType infoType = InfoType::note, QWidget* parent = nullptr);
    ~InfoEditorCell() override;

    // Gives the row another card (or the same one) and loads it.
    void setCard(Svcard* card);
    // Reads the label in the current language and loads the field from the card.
    void reload();
    // Loads the field: the note decoded from quoted-printable, empty when the card has none.
    void setTextEditing();
    // The label text of the row's kind in the current language (for the note, "Note").
    QString getTitle() const;

    InfoType infoType() const { return infoType_; }
    EditorLineEdit* field() const { return field_; }

  signals:
    // The field wrote into the card.
    void cardWritten();

  private:
    void writeInfo(const std::string& text);

    Svcard* card_;
    InfoType infoType_;
    QLabel* label_;
    EditorLineEdit* field_;
};

}  // namespace qf
