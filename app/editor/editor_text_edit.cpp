/*
 * A plain-text field that notes whether the user changed its text since it was last loaded or
 * written, and emits written() with the new text when it loses focus, unless a popup took the
 * focus. load() raises loading_ so that the textChanged handler does not count its own
 * setPlainText as an edit. written_ holds the text last loaded or emitted, so an edit that ends on
 * that same text writes nothing. detach() stops every later write.
 */
#include "editor/editor_text_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "widgets/window_keys.h"

namespace qf {

EditorTextEdit::EditorTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setMinimumHeight(90);
    setStyleSheet(QStringLiteral(
        "qf--EditorTextEdit { border: 1px solid #8a8a8a; border-radius: 4px; padding: 4px 6px; "
        "font-size: 16px; }"
        "qf--EditorTextEdit:focus { border: 2px solid #2196f3; padding: 3px 5px; }"));
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) edited_ = true;
    });
}

void EditorTextEdit::load(const QString& text) {
    loading_ = true;
    // The field shows each of the card's line breaks as one.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // setPlainText moves the cursor and clears the undo history, so an equal text is not set
    // again; a reload that brings back what is shown leaves the user's place alone.
    if (shown != toPlainText()) setPlainText(shown);
    loading_ = false;
    written_ = shown;
    edited_ = false;
}

bool EditorTextEdit::hasUnwrittenChange() const {
    return edited_ && attached_ && toPlainText() != written_;
}

bool EditorTextEdit::writeIfEdited() {
    if (!edited_ || !attached_) return false;
    // edited_ is cleared before the comparison, so a text typed back to what was written is not
    // compared again on the next focus-out.
    edited_ = false;
    if (toPlainText() == written_) return false;
    written_ = toPlainText();
    emit written(written_.toStdString());
    return true;
}

bool EditorTextEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Declining the override lets the document's or window's shortcut act instead of the field
        // taking the key as typing.
        if (isDocumentOrWindowKey(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return false;
        }
    }
    return QPlainTextEdit::event(event);
}

void EditorTextEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A context menu takes the focus for a while; the user is still in the field.
    if (event->reason() == Qt::PopupFocusReason) return;
    if (writesOnFocusOut_) writeIfEdited();
}

}  // namespace qf
