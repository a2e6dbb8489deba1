/*
 * Builds and keeps the rows of a multi-value section: each row is a widget with a line field, an
 * optional kind combo box and a remove button, stored in rows_ with the Entry it last showed.
 * setEntries() resizes rows_ to the card's values, plus one when a row is open, and refills them
 * in place through loadRow(). Each row's handlers find their row again through indexOf() on the
 * sending widget, so they stay right after rows above them go. They turn what the user did into
 * textWritten, kindChosen or removeRequested for the editor to carry out.
 */
#include "editor/entry_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/editor_style.h"
#include "editor/wheel_guard.h"

namespace qf {

EntryList::EntryList(const QString& prefix, EditorLineEdit::CharFilter filter, QWidget* parent)
    : QWidget(parent),
      prefix_(prefix),
      filter_(std::move(filter)),
      heading_(makeSectionHeading(this)),
      rowsLayout_(new QVBoxLayout),
      add_(makeAddButton(this)) {
    setObjectName(prefix + QStringLiteral("Section"));
    add_->setObjectName(prefix + QStringLiteral("Add"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(heading_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(6);
    layout->addLayout(rowsLayout_);
    layout->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &QPushButton::clicked, this, &EntryList::openRow);
}

void EntryList::setTexts(const QString& heading, const QString& add, const QStringList& kinds,
                         const QString& remove) {
    heading_->setText(heading);
    add_->setText(QStringLiteral("+ ") + add);
    add_->setAccessibleName(add_->text());
    kinds_ = kinds;
    removeText_ = remove;
    // Refilling a combo box resets its choice, so the index is saved and signals are blocked; a
    // row showing kind 2 still shows kind 2 once the names are replaced.
    for (Row& row : rows_) {
        if (row.kind) {
            const int chosen = row.kind->currentIndex();
            const QSignalBlocker blocker(row.kind);
            row.kind->clear();
            row.kind->addItems(kinds_);
            row.kind->setCurrentIndex(chosen);
            row.kind->setAccessibleName(heading);
        }
        row.field->setAccessibleName(heading);
        row.remove->setToolTip(removeText_);
        row.remove->setAccessibleName(removeText_);
    }
}

std::vector<QWidget*> EntryList::tabChain() const {
    std::vector<QWidget*> chain;
    for (const Row& row : rows_) {
        chain.push_back(row.field);
        if (row.kind) chain.push_back(row.kind);
        chain.push_back(row.remove);
    }
    chain.push_back(add_);
    return chain;
}

std::vector<EditorLineEdit*> EntryList::fields() const {
    std::vector<EditorLineEdit*> all;
    for (const Row& row : rows_) all.push_back(row.field);
    return all;
}

void EntryList::setEntries(const std::vector<Entry>& entries, bool keepOpenRow) {
    // Another card drops the open row; otherwise the count below gets one more row for it.
    if (!keepOpenRow) openRow_ = false;
    const std::size_t before = rows_.size();
    resizeRows(entries.size() + (openRow_ ? 1 : 0));
    for (std::size_t i = 0; i < entries.size(); ++i) loadRow(rows_[i], entries[i]);
    if (openRow_) {
        Row& open = rows_.back();
        // The open row keeps what is typed into it.
        open.entry = Entry{QString(), open.kind ? open.kind->currentIndex() : 0, std::nullopt};
    }
    // Same-count rows are reused in place, so the Tab order still holds and nothing is emitted.
    if (rows_.size() != before) emit rowsChanged();
}

void EntryList::openRow() {
    if (!openRow_) {
        openRow_ = true;
        resizeRows(rows_.size() + 1);
        Row& row = rows_.back();
        loadRow(row, Entry{QString(), openKind_, std::nullopt});
        emit rowsChanged();
    }
    rows_.back().field->setFocus(Qt::OtherFocusReason);
}

void EntryList::resizeRows(std::size_t count) {
    // Rows are only added or removed at the end, so the rows that stay keep their widgets, names
    // and focus.
    while (rows_.size() > count) {
        Row row = rows_.back();
        rows_.pop_back();
        // A removed row may hold the focus or be about to get it: it goes once the event
        // that removed it is over, and writes nothing meanwhile.
        row.field->detach();
        // The widget lives until deleteLater runs, and a new row at the same index takes the same
        // names, so the old names are dropped now.
        forgetNames(row.widget);
        row.widget->hide();
        row.widget->deleteLater();
    }
    while (rows_.size() < count) {
        rows_.push_back(makeRow(static_cast<int>(rows_.size())));
        rowsLayout_->addWidget(rows_.back().widget);
        rows_.back().widget->show();
    }
}

EntryList::Row EntryList::makeRow(int index) {
    Row row;
    row.widget = new QWidget(this);
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    row.field = new EditorLineEdit(row.widget);
    shapeEditorField(row.field);
    row.field->setObjectName(prefix_ + QStringLiteral("Field%1").arg(index));
    row.field->setCharFilter(filter_);
    row.field->setWritesOnlyChanges(true);
    row.field->setAccessibleName(heading_->text());
    layout->addWidget(row.field, 1);
    if (!kinds_.isEmpty()) {
        row.kind = new QComboBox(row.widget);
        keepWheelForScrolling(row.kind);
        row.kind->setObjectName(prefix_ + QStringLiteral("Kind%1").arg(index));
        row.kind->addItems(kinds_);
        row.kind->setFixedWidth(110);
        row.kind->setAccessibleName(heading_->text());
        layout->addWidget(row.kind);
        // The row is looked up when the signal arrives, not captured, because rows can move.
        // activated fires only on a user's choice, so the blocked changes in loadRow and setTexts
        // send nothing.
        connect(row.kind, &QComboBox::activated, this, [this, kind = row.kind](int chosen) {
            const int at = indexOf(kind);
            if (at < 0) return;
            Row& r = rows_[static_cast<std::size_t>(at)];
            // A card value reports its new kind at once; the open row has no property yet, so its
            // kind is only kept in openKind_.
            if (r.entry.property) {
                if (chosen != r.entry.kind) emit kindChosen(*r.entry.property, chosen);
            } else {
                openKind_ = chosen;
            }
        });
    }
    row.remove = makeRemoveButton(row.widget, removeText_);
    row.remove->setObjectName(prefix_ + QStringLiteral("Remove%1").arg(index));
    layout->addWidget(row.remove);
    connect(row.field, &QLineEdit::textEdited, this, &EntryList::typed);
    connect(row.field, &EditorLineEdit::written, this,
            [this, field = row.field](const std::string& text) {
                const int at = indexOf(field);
                if (at < 0) return;
                Row& r = rows_[static_cast<std::size_t>(at)];
                // An emptied card value is sent too; an empty open row sends nothing and stays
                // open.
                if (r.entry.property) {
                    emit textWritten(r.entry.property, text, r.entry.kind);
                } else if (!text.empty()) {
                    // The open row counts as closed before the signal, so a setEntries made while
                    // the signal is handled sees no open row.
                    openRow_ = false;
                    openKind_ = 0;
                    emit textWritten(std::nullopt, text, r.kind ? r.kind->currentIndex() : 0);
                }
            });
    connect(row.remove, &QToolButton::clicked, this, [this, button = row.remove] {
        const int at = indexOf(button);
        if (at < 0) return;
        Row& r = rows_[static_cast<std::size_t>(at)];
        if (r.entry.property) {
            emit removeRequested(*r.entry.property);
        } else {
            // resizeRows hides the row and defers its deletion, so this handler's own button stays
            // valid until the click is over; the focus goes to the add button.
            openRow_ = false;
            openKind_ = 0;
            resizeRows(rows_.size() - 1);
            emit rowsChanged();
            add_->setFocus(Qt::OtherFocusReason);
        }
    });
    return row;
}

void EntryList::loadRow(Row& row, const Entry& entry) {
    row.entry = entry;
    row.field->load(entry.text);
    if (row.kind) {
        const QSignalBlocker blocker(row.kind);
        row.kind->setCurrentIndex(entry.kind);
    }
}

// Pointers are compared only. The result is -1 when the row is already gone, for example a late
// signal from a row that resizeRows removed.
int EntryList::indexOf(const QObject* sender) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.field == sender || row.kind == sender || row.remove == sender)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace qf
