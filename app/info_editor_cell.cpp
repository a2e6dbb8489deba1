#include "info_editor_cell.h"

#include <QLabel>

#include "editor_line_edit.h"
#include "l10n_qt.h"

namespace qf {
namespace {

// A note read from quoted-printable may hold line breaks, which the field shows as they are
// until the user changes the text. Written plain they would cut the card's NOTE line in two
// (and the second half could read as a property of its own), so they go back in their
// quoted-printable form, which the note's reader decodes again.
std::string withLineBreaksEncoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            out += "=0D";
        else if (c == '\n')
            out += "=0A";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string toString(InfoType type) {
    switch (type) {
        case InfoType::note:
            return "InfoType.note";
    }
    return "InfoType.note";
}

InfoEditorCell::InfoEditorCell(Svcard* card, ChangedCallback onChanged, InfoType infoType,
                               QWidget* parent)
    : QWidget(parent),
      card_(card),
      onChanged_(std::move(onChanged)),
      infoType_(infoType),
      label_(new QLabel(this)),
      field_(new EditorLineEdit(this)) {
    setObjectName(QStringLiteral("noteRow"));
    label_->setObjectName(QStringLiteral("noteLabel"));
    field_->setObjectName(QStringLiteral("noteField"));
    layOutEditorRow(this, label_, field_, 8);
    field_->setWriter([this](const std::string& text) { writeInfo(text); });
    reload();
}

// The field may still report a loss of focus while the widgets below this one are taken
// down; by then this row must not touch the card any more.
InfoEditorCell::~InfoEditorCell() { field_->detach(); }

void InfoEditorCell::setCard(Svcard* card, ChangedCallback onChanged) {
    card_ = card;
    onChanged_ = std::move(onChanged);
    reload();
}

QString InfoEditorCell::getTitle() const {
    switch (infoType_) {
        case InfoType::note:
            return QString::fromStdString(S::of(this).note());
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
    const std::optional<std::string> note = card_ ? card_->note() : std::nullopt;
    field_->load(QString::fromStdString(Svcard::decodeQuotedPrintable(note.value_or(""))));
}

void InfoEditorCell::writeInfo(const std::string& text) {
    if (!card_) return;
    card_->modifyInfo(withLineBreaksEncoded(text));
    const ChangedCallback onChanged = onChanged_;
    if (onChanged) onChanged(false);
}

}  // namespace qf
