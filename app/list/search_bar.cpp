/*
 * Builds the search above the list, a line edit over a count label, wired to the list's models:
 * each change of text goes to the filter model's setSearchText, and the order model's
 * countsChanged refreshes the label. The Find shortcut focuses the field, and the event filter
 * turns a plain Escape in the field into clear(), which empties the text, scrolls to the
 * document's selected card and gives the list the focus. retranslate sets the placeholder, the
 * accessible names and the count, using the default texts of S when none are loaded.
 */
#include "list/search_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QVBoxLayout>

#include "list/list_card_view.h"
#include "shell/l10n_qt.h"
#include "widgets/window_keys.h"

namespace qf {

SearchBar::SearchBar(ListCardView* list, QWidget* parent)
    : QWidget(parent),
      list_(list),
      field_(new QLineEdit(this)),
      count_(new QLabel(this)),
      find_(new QShortcut(QKeySequence::Find, this)) {
    setObjectName(QStringLiteral("searchBar"));
    field_->setObjectName(QStringLiteral("searchField"));
    field_->setClearButtonEnabled(true);
    field_->setStyleSheet(QStringLiteral("QLineEdit { padding: 4px 6px; font-size: 14px; }"));
    field_->installEventFilter(this);
    // Filters installed later run first, so WindowKeysThrough sees each key before this bar's
    // Escape handling.
    field_->installEventFilter(new WindowKeysThrough(this));
    count_->setObjectName(QStringLiteral("searchCount"));
    count_->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    // The count takes its line whether it shows or not, so the list never jumps.
    count_->setFixedHeight(count_->fontMetrics().height() + 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 4);
    layout->setSpacing(2);
    layout->addWidget(field_);
    layout->addWidget(count_);

    CardFilterModel* filter = list_->filterModel();
    connect(field_, &QLineEdit::textChanged, filter, &CardFilterModel::setSearchText);
    connect(list_->rowsModel(), &CardOrderModel::countsChanged, this, &SearchBar::updateCount);
    // The shortcut fires while any widget of the window has the focus, not only this bar.
    find_->setContext(Qt::WindowShortcut);
    connect(find_, &QShortcut::activated, this, &SearchBar::focusField);
    retranslate();
}

void SearchBar::focusField() {
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void SearchBar::clear() {
    field_->clear();
    const CardOrderModel* rows = list_->rowsModel();
    const QModelIndex selected =
        rows->index(rows->rowOfSource(list_->cardModel()->selectedIndex()), 0);
    // When no row shows the document's selected card the index is invalid and the list keeps its
    // scroll; the focus still moves.
    if (selected.isValid()) list_->scrollTo(selected, QAbstractItemView::PositionAtCenter);
    list_->setFocus(Qt::OtherFocusReason);
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    // Only Escape without modifiers clears; returning true keeps the key from the field.
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) retranslate();
    QWidget::changeEvent(event);
}

void SearchBar::retranslate() {
    const S* s = maybeTextsOf(this);
    const QString search = QString::fromStdString(s ? s->search() : S().search());
    field_->setPlaceholderText(search);
    field_->setAccessibleName(search);
    // The field's clear button.
    const QString clearText = QString::fromStdString(s ? s->search_clear() : S().search_clear());
    // The clear button is a child of the line edit, so every button child gets the text.
    for (QAbstractButton* button : field_->findChildren<QAbstractButton*>()) {
        button->setAccessibleName(clearText);
        button->setToolTip(clearText);
    }
    // The count is rebuilt so that it follows the new language.
    updateCount();
}

void SearchBar::updateCount() {
    const CardOrderModel* rows = list_->rowsModel();
    // With no search and no group the label is empty but keeps its fixed height.
    if (!rows->filter()->isFiltered() && !rows->isNarrowed()) {
        count_->clear();
    } else {
        // The default locale groups the digits, so 12345 may read "12,345" in English.
        const QLocale locale;
        const S* s = maybeTextsOf(this);
        const std::string shown = locale.toString(rows->shownCount()).toStdString();
        const std::string total = locale.toString(rows->totalCount()).toStdString();
        count_->setText(QString::fromStdString(s ? s->search_count(shown, total)
                                                 : S().search_count(shown, total)));
    }
    count_->setAccessibleName(count_->text());
}

}  // namespace qf
