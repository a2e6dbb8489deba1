// One telephone row of the card editor: a label naming the telephone's kind and a number
// field that keeps the number as typed or pasted, refusing only line breaks and control
// characters. The number is written into the card line that the telephone entry points to
// when the field loses keyboard focus (an emptied field removes the line); cardWritten()
// follows.
#pragma once

#include <QString>
#include <QWidget>

#include <string>

#include "card/simple_vcard_parser.h"

class QLabel;

namespace qf {

class EditorLineEdit;
class S;

class PhoneEditorCell : public QWidget {
    Q_OBJECT

  public:
    // row is the row's position in the panel, counted from 0; it names the field for
    // assistive technology ("Phone 1", "Work 2", ...).
    PhoneEditorCell(TelephoneEntry telephone, Svcard* card, int row = 0, QWidget* parent = nullptr);
    ~PhoneEditorCell() override;

    // Gives the row another telephone (of the same or another card) and loads it.
    void setTelephone(TelephoneEntry telephone, Svcard* card);
    // Reads the label in the current language and loads the field from the entry; text
    // typed and not yet written is replaced.
    void reload();

    const TelephoneEntry& telephone() const { return telephone_; }
    EditorLineEdit* field() const { return field_; }

    // The label's text without its two trailing spaces: phone_home for HOME, else phone_work
    // for WORK, else phone.
    static std::string kindText(const TelephoneEntry& telephone, const S& s);

  signals:
    void cardWritten();

  private:
    void writeNumber(const std::string& number);

    TelephoneEntry telephone_;
    Svcard* card_;
    int row_;
    QLabel* label_;
    EditorLineEdit* field_;
};

}  // namespace qf
