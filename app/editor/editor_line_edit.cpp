#include "editor/editor_line_edit.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include <limits>

#include "widgets/window_keys.h"

namespace qf {

EditorLineEdit::EditorLineEdit(QWidget* parent) : QLineEdit(parent) {
    setFixedSize(220, 50);
    // A line edit cuts its text at 32767 characters by default; a long note loaded and then
    // written back on leaving the field would lose its end.
    setMaxLength(std::numeric_limits<int>::max());
    setFrame(true);
    // An outlined field: a thin border that turns blue and thicker while the field has focus.
    setStyleSheet(QStringLiteral(
        "qf--EditorLineEdit { border: 1px solid #8a8a8a; border-radius: 4px; padding: 0 10px; "
        "font-size: 16px; }"
        "qf--EditorLineEdit:focus { border: 2px solid #2196f3; padding: 0 9px; }"));
    connect(this, &QLineEdit::textEdited, this, &EditorLineEdit::reduceUserEdit);
}

void EditorLineEdit::reduceUserEdit() {
    edited_ = true;
    const QString current = text();
    QString kept;
    kept.reserve(current.size());
    int cursor = cursorPosition();
    const int oldCursor = cursor;
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (keep_(current[i]))
            kept.append(current[i]);
        else if (i < oldCursor)
            --cursor;  // the cursor stays after the same kept characters
    }
    if (kept.size() == current.size()) return;
    setText(kept);
    setCursorPosition(cursor);
}

void EditorLineEdit::load(const QString& text) {
    setText(text);
    written_ = text;
    edited_ = false;
}

bool EditorLineEdit::hasUnwrittenChange() const {
    return edited_ && attached_ && text() != written_;
}

bool EditorLineEdit::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        if (isDocumentOrWindowKey(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

bool EditorLineEdit::write() {
    const QString value = text();
    if (!attached_) return false;
    // An empty field writes only when the user emptied it: a field that was empty stays so
    // without touching the card. A field that writes only changes skips its own text.
    if (onlyChanges_ ? value == written_ : (value.isEmpty() && written_.isEmpty())) {
        edited_ = false;
        return false;
    }
    edited_ = false;
    written_ = value;
    emit written(value.toStdString());
    return true;
}

bool EditorLineEdit::writeIfEdited() { return edited_ && write(); }

void EditorLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (writesOnFocusOut_) write();
}

void layOutEditorRow(QWidget* row, QLabel* label, EditorLineEdit* field, int spaceAbove) {
    row->setFixedSize(400, 50 + spaceAbove);
    label->setFixedWidth(80);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    label->setBuddy(field);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, spaceAbove, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addSpacing(8);
    layout->addStretch(1);
}

}  // namespace qf
