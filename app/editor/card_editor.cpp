#include "editor/card_editor.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/editor_line_edit.h"
#include "editor/info_editor_cell.h"
#include "editor/phone_editor_cell.h"
#include "shell/l10n_qt.h"

namespace qf {

CardEditor::CardEditor(Svcard* card, QWidget* parent)
    : QWidget(parent),
      card_(card),
      nameLabel_(new QLabel(this)),
      nameField_(new EditorLineEdit(this)) {
    setObjectName(QStringLiteral("cardEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* nameRow = new QWidget(this);
    nameRow->setObjectName(QStringLiteral("nameRow"));
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameField_->setObjectName(QStringLiteral("nameField"));
    layOutEditorRow(nameRow, nameLabel_, nameField_, 0);
    connect(nameField_, &EditorLineEdit::written, this, &CardEditor::writeName);
    layout->addWidget(nameRow);

    for (int i = 0; i < maxPhoneRows; ++i) {
        phoneRows_[i] = new PhoneEditorCell({}, nullptr, i, this);
        connect(phoneRows_[i], &PhoneEditorCell::cardWritten, this, [this] {
            // An emptied number takes its line out of the card: the rows below it read their
            // line positions again.
            if (card_ && card_->lines().size() != rowsLineCount_) reloadRows();
            emit cardWritten();
        });
        phoneRows_[i]->hide();
        layout->addWidget(phoneRows_[i]);
    }
    infoRow_ = new InfoEditorCell(nullptr, InfoType::note, this);
    connect(infoRow_, &InfoEditorCell::cardWritten, this, &CardEditor::cardWritten);
    layout->addWidget(infoRow_);
    layout->addStretch(1);

    // The name field stays empty until the delay ends; the rows are filled at once. The
    // timer's context is the panel, so a panel removed meanwhile is never refreshed.
    const QString label = QString::fromStdString(textsOf(this).first_name());
    nameLabel_->setText(label + QStringLiteral("  "));
    nameField_->setAccessibleName(label);
    reloadRows();
    QTimer::singleShot(150, this, &CardEditor::refreshData);
    for (EditorLineEdit* field : fields())
        connect(field, &QLineEdit::textEdited, this, &CardEditor::typed);
}

// A panel taken down while one of its fields has focus must not write: the card it points
// to may already be gone (the window writes the focused field before it acts).
CardEditor::~CardEditor() {
    for (EditorLineEdit* field : fields()) field->detach();
}

std::vector<EditorLineEdit*> CardEditor::fields() const {
    std::vector<EditorLineEdit*> all{nameField_};
    for (PhoneEditorCell* row : phoneRows_) all.push_back(row->field());
    all.push_back(infoRow_->field());
    return all;
}

void CardEditor::setCard(Svcard* card) {
    // Typed text belongs to the card it was typed for.
    writeUnwrittenEdits();
    card_ = card;
    refreshData();
}

void CardEditor::refreshData() {
    writeUnwrittenEdits();
    loadName();
    reloadRows();
}

bool CardEditor::commitFocusedField() {
    for (EditorLineEdit* field : fields())
        if (field->hasFocus()) return field->write();
    return false;
}

void CardEditor::leaveFocusedField() {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) return;
    auto* field = qobject_cast<EditorLineEdit*>(focused);
    if (field) field->setWritesOnFocusOut(false);
    focused->clearFocus();
    if (field) field->setWritesOnFocusOut(true);
}

QString CardEditor::focusedFieldName() const {
    QWidget* focused = QApplication::focusWidget();
    return focused && isAncestorOf(focused) ? focused->objectName() : QString();
}

void CardEditor::focusField(const QString& name) {
    if (name.isEmpty()) return;
    QWidget* field = findChild<QWidget*>(name);
    if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
}

bool CardEditor::showsTheSame(Svcard a, Svcard b) {
    if (a.name1() != b.name1() || a.note() != b.note()) return false;
    const std::vector<TelephoneEntry> phonesA = a.typedTelephone();
    const std::vector<TelephoneEntry> phonesB = b.typedTelephone();
    return std::equal(phonesA.begin(), phonesA.end(), phonesB.begin(), phonesB.end(),
                      [](const TelephoneEntry& x, const TelephoneEntry& y) {
                          return x.number == y.number && x.types == y.types;
                      });
}

int CardEditor::phoneRowCount() const {
    return static_cast<int>(
        std::count_if(phoneRows_.begin(), phoneRows_.end(),
                      [](const PhoneEditorCell* row) { return !row->isHidden(); }));
}

bool CardEditor::hasUnwrittenChange() const {
    const std::vector<EditorLineEdit*> all = fields();
    return std::any_of(all.begin(), all.end(),
                       [](const EditorLineEdit* field) { return field->hasUnwrittenChange(); });
}

void CardEditor::writeUnwrittenEdits() {
    for (EditorLineEdit* field : fields()) field->writeIfEdited();
}

void CardEditor::loadName() {
    const S& s = textsOf(this);
    const QString label = QString::fromStdString(s.first_name());
    nameLabel_->setText(label + QStringLiteral("  "));
    nameField_->setAccessibleName(label);
    const std::string name = card_ ? card_->name1() : std::string();
    if (name == s.empty()) {
        nameField_->load(QString());
        nameField_->setCursorPosition(0);
    } else {
        nameField_->load(QString::fromStdString(name));
        nameField_->deselect();
        nameField_->end(false);
    }
}

void CardEditor::reloadRows() {
    // Hiding a focused row moves the focus; that move must not write the row's text, which
    // has been written already or is about to be replaced.
    const std::vector<EditorLineEdit*> all = fields();
    for (EditorLineEdit* field : all) field->setWritesOnFocusOut(false);

    const std::vector<TelephoneEntry> entries =
        card_ ? card_->typedTelephone() : std::vector<TelephoneEntry>{};
    const int rows = std::min(static_cast<int>(entries.size()), maxPhoneRows);
    for (int i = 0; i < maxPhoneRows; ++i) {
        // A row left unused lets go of the card, so that it can never write into it.
        if (i < rows)
            phoneRows_[i]->setTelephone(entries[i], card_);
        else
            phoneRows_[i]->setTelephone({}, nullptr);
        phoneRows_[i]->setVisible(i < rows);
    }
    infoRow_->setCard(card_);
    rowsLineCount_ = card_ ? card_->lines().size() : 0;

    for (EditorLineEdit* field : all) field->setWritesOnFocusOut(true);
}

void CardEditor::writeName(const std::string& name) {
    if (!card_) return;
    const std::size_t lineCount = card_->lines().size();
    card_->modifyName(name);
    // A card without an N line gets one, which may stand before its telephone lines: the
    // rows then read their line positions again.
    if (card_->lines().size() != lineCount) reloadRows();
    emit cardWritten();
}

void CardEditor::changeEvent(QEvent* event) {
    // Qt also reports a LanguageChange of its own when its translations are installed; the
    // panel rereads its texts only once the application has loaded a locale.
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) {
        // Reloading the rows in the new language replaces their text; what the user typed is
        // written first.
        commitFocusedField();
        refreshData();
    }
    QWidget::changeEvent(event);
}

}  // namespace qf
