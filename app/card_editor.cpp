/*
 * Keeps a pointer to the card being edited and the callback that reports edits. setCard replaces
 * both and refreshes at once. A language change refreshes the panel before the base class handles
 * the event.
 */
#include "card_editor.h"

#include <QEvent>

// Placeholder until the editing panel lands: an empty panel.

namespace qf {

CardEditor::CardEditor(Svcard* card, ChangedCallback onChanged, QWidget* parent)
    : QWidget(parent), card_(card), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("cardEditor"));
}

CardEditor::~CardEditor() = default;

void CardEditor::setCard(Svcard* card, ChangedCallback onChanged) {
    card_ = card;
    onChanged_ = std::move(onChanged);
    refreshData();
}

void CardEditor::refreshData() {}

bool CardEditor::commitFocusedField() { return false; }

void CardEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refreshData();
    QWidget::changeEvent(event);
}

}  // namespace qf
