#include "editor/info_editor_cell.h"

#include <QLabel>

#include "editor/editor_line_edit.h"
#include "shell/l10n_qt.h"

namespace qf {

std::string toString(InfoType type) {
    switch (type) {
        case InfoType::note:
            return "InfoType.note";
    }
    return "InfoType.note";
}

InfoEditorCell::InfoEditorCell(Svcard* card, InfoType infoType, QWidget* parent)
    : QWidget(parent),
      card_(card),
      infoType_(infoType),
      label_(new QLabel(this)),
      field_(new EditorLineEdit(this)) {
    setObjectName(QStringLiteral("noteRow"));
    label_->setObjectName(QStringLiteral("noteLabel"));
    field_->setObjectName(QStringLiteral("noteField"));
    layOutEditorRow(this, label_, field_, 8);
    // A note may hold line breaks (the field shows each as a space); they stay in the text
    // when the user edits it, and the card writes them in the form its version uses.
    field_->setCharFilter([](QChar) { return true; });
    connect(field_, &EditorLineEdit::written, this, &InfoEditorCell::writeInfo);
    reload();
}

// The field may still report a loss of focus while the widgets below this one are taken
// down; by then this row must not touch the card any more.
InfoEditorCell::~InfoEditorCell() { field_->detach(); }

void InfoEditorCell::setCard(Svcard* card) {
    card_ = card;
    reload();
}

QString InfoEditorCell::getTitle() const {
    switch (infoType_) {
        case InfoType::note:
            return QString::fromStdString(textsOf(this).note());
    }
    return {};
}

void InfoEditorCell::reload() {
    const QString title = getTitle();
    label_->setText(title + QLatin1Char(' '));
    field_->setAccessibleName(title);
    setTextEditing();
}

void InfoEditorCell::setTextEditing() {
    field_->load(card_ ? QString::fromStdString(card_->noteText()) : QString());
}

void InfoEditorCell::writeInfo(const std::string& text) {
    if (!card_) return;
    card_->modifyNote(text);
    emit cardWritten();
}

}  // namespace qf
