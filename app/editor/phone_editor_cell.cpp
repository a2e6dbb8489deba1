#include "editor/phone_editor_cell.h"

#include <QLabel>

#include <algorithm>

#include "card/telephone_text.h"
#include "editor/editor_line_edit.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

bool hasType(const TelephoneEntry& telephone, std::string_view type) {
    return std::find(telephone.types.begin(), telephone.types.end(), type) != telephone.types.end();
}

// A number is kept as typed (spaces, "-", "(", ")", ".", "/", extensions, the letters of
// vanity numbers); only line breaks and control characters are refused. A surrogate is
// half of a character outside the BMP, which is never a control character.
bool keepsInNumber(QChar c) { return c.isSurrogate() || isTelephoneCharacter(c.unicode()); }

}  // namespace

PhoneEditorCell::PhoneEditorCell(TelephoneEntry telephone, Svcard* card, int row, QWidget* parent)
    : QWidget(parent),
      telephone_(std::move(telephone)),
      card_(card),
      row_(row),
      label_(new QLabel(this)),
      field_(new EditorLineEdit(this)) {
    setObjectName(QStringLiteral("phoneRow%1").arg(row));
    label_->setObjectName(QStringLiteral("phoneLabel%1").arg(row));
    field_->setObjectName(QStringLiteral("phoneField%1").arg(row));
    layOutEditorRow(this, label_, field_, 8);
    field_->setCharFilter(&keepsInNumber);
    connect(field_, &EditorLineEdit::written, this, &PhoneEditorCell::writeNumber);
    reload();
}

// The field may still report a loss of focus while the widgets below this one are taken
// down; by then this row must not touch the card any more.
PhoneEditorCell::~PhoneEditorCell() { field_->detach(); }

void PhoneEditorCell::setTelephone(TelephoneEntry telephone, Svcard* card) {
    telephone_ = std::move(telephone);
    card_ = card;
    reload();
}

std::string PhoneEditorCell::kindText(const TelephoneEntry& telephone, const S& s) {
    if (hasType(telephone, "HOME")) return s.phone_home();
    if (hasType(telephone, "WORK")) return s.phone_work();
    return s.phone();
}

void PhoneEditorCell::reload() {
    const QString kind = QString::fromStdString(kindText(telephone_, textsOf(this)));
    label_->setText(kind + QStringLiteral("  "));
    field_->setAccessibleName(kind + QLatin1Char(' ') + QString::number(row_ + 1));
    // A loaded number is shown as the card has it; the filter applies to the user's changes
    // only. A line without a number shows an empty field.
    field_->load(telephone_.hasNumber ? QString::fromStdString(telephone_.number) : QString());
}

void PhoneEditorCell::writeNumber(const std::string& number) {
    if (!card_) return;
    card_->modifyPhone(telephone_.lineIndex, number);
    emit cardWritten();
}

}  // namespace qf
