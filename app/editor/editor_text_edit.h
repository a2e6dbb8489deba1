// The multi-line field of the card editor (the note). Like EditorLineEdit it writes its text
// (emits written()) when it loses keyboard focus after the user changed it, an emptied text
// included, and leaves undo and redo to the document.
#pragma once

#include <QPlainTextEdit>

#include <string>

namespace qf {

class EditorTextEdit : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit EditorTextEdit(QWidget* parent = nullptr);

    void detach() { attached_ = false; }
    void setWritesOnFocusOut(bool on) { writesOnFocusOut_ = on; }

    // Shows a text read from the card; the field then has no unwritten edit.
    void load(const QString& text);
    // Writes the text when the user changed it since it was loaded or written last. True when
    // written.
    bool writeIfEdited();
    bool hasUnwrittenChange() const;

  signals:
    void written(const std::string& text);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

  private:
    bool attached_ = true;
    bool writesOnFocusOut_ = true;
    bool loading_ = false;
    bool edited_ = false;
    QString written_;
};

}  // namespace qf
