// The single-line field of the card editor's rows. It writes its text (emits written(), which
// its row turns into a change of the card) when it loses keyboard focus, an emptied field
// included (the row then removes the value), and
// remembers whether the user has typed since the text was last loaded or written, so that a redraw
// can save such text first.
#pragma once

#include <QLineEdit>

#include <functional>
#include <string>

class QLabel;

namespace qf {

class EditorLineEdit : public QLineEdit {
    Q_OBJECT

  public:
    using CharFilter = std::function<bool(QChar)>;

    explicit EditorLineEdit(QWidget* parent = nullptr);

    // After detach the field writes nothing: its row is being taken down.
    void detach() { attached_ = false; }

    // While false, a loss of focus writes nothing (used while the panel reloads its rows,
    // when hiding a row can move the focus).
    void setWritesOnFocusOut(bool on) { writesOnFocusOut_ = on; }

    // The characters the field keeps. At every change by the user the whole text is reduced
    // to them; a loaded text is shown as it is until then. By default every character but
    // CR and LF: the field holds one line, as the card line it is written into does.
    void setCharFilter(CharFilter keep) { keep_ = std::move(keep); }
    static bool isOnOneLine(QChar c) { return c != u'\n' && c != u'\r'; }

    // When on, the field writes only a text that differs from the one loaded or written last,
    // the emptied text included (the card then loses the value); by default it writes every
    // text but the empty one.
    void setWritesOnlyChanges(bool on) { onlyChanges_ = on; }

    // Shows a text read from the card; the field then has no unwritten edit.
    void load(const QString& text);

    // Writes the text as a loss of focus would: nothing when it is empty and was empty when
    // loaded or written last. True when written.
    bool write();
    // Writes only when the user changed the text since it was last loaded or written.
    bool writeIfEdited();
    bool hasUnwrittenEdit() const { return edited_; }
    // True when the user typed a text that writing would put into the card: not the text
    // loaded or written last (an emptied field included).
    bool hasUnwrittenChange() const;

  signals:
    // The field's text is to go into the card.
    void written(const std::string& text);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    // Undo and redo belong to the document, not to the field, and Export and Find duplicates
    // to the window: the window's shortcuts get them even while the field has focus.
    bool event(QEvent* event) override;

  private:
    void reduceUserEdit();

    bool attached_ = true;
    CharFilter keep_ = &EditorLineEdit::isOnOneLine;
    QString written_;  // the text loaded or written last
    bool edited_ = false;
    bool writesOnFocusOut_ = true;
    bool onlyChanges_ = false;
};

// Lays out one row of the card editor, 400 wide: spaceAbove units of space, then the label
// centred in a column 80 wide, the field (220 by 50) and 8 units of space.
void layOutEditorRow(QWidget* row, QLabel* label, EditorLineEdit* field, int spaceAbove);

}  // namespace qf
