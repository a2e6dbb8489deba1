/*
 * Shows the document's card vector as a flat Qt list, reading the cards and the selection live
 * from the document. Cards past readyCards() are still being built: card() asks the document to
 * finish them before handing one out, and the tick counts skip them. The tick count is kept by the
 * begin/end announcement calls, which the document must make in pairs around each change so the
 * counts are taken while the right cards are in place. data() builds every role's value on request
 * from the card.
 */
#include "list/card_list_model.h"

#include "shell/l10n_qt.h"

namespace qf {

CardListModel::CardListModel(MyHomePageState& document, QObject* parent)
    : QAbstractListModel(parent), document_(document), cards_(document.cards) {
    // Only ready cards are counted, since cards still being built are never ticked.
    for (std::size_t i = 0; i < document_.readyCards(); ++i)
        checkedCount_ += cards_[i]->checked ? 1 : 0;
}

int CardListModel::rowCount(const QModelIndex& parent) const {
    // The row count includes cards still being built; their rows wait in card() until they are
    // ready.
    return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

Svcard* CardListModel::card(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= cards_.size()) return nullptr;
    // A row past the ready cards makes the document finish building its cards before the card is
    // returned; a row out of range gives nullptr.
    if (static_cast<std::size_t>(row) >= document_.readyCards()) document_.finishCards();
    return cards_[static_cast<std::size_t>(row)].get();
}

QString CardListModel::emptyText() const {
    const S* s = maybeTextsOf(this);
    return QString::fromStdString(s ? s->empty() : S().empty());
}

QString CardListModel::nameLine(const Svcard& card, const QString& emptyText) {
    const std::string name = card.name1();
    return name.empty() ? emptyText : QString::fromStdString(name);
}

QString CardListModel::phoneLine(Svcard& card, const QString& emptyText) {
    // Only the first telephone entry counts: an empty list, or a first entry without a number,
    // gives the empty text even if a later entry has one.
    const std::vector<TelephoneEntry> entries = card.typedTelephone();
    if (entries.empty() || !entries.front().hasNumber) return emptyText;
    return QString::fromStdString(entries.front().number);
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    // No row, no data (QAbstractItemModel::match asks so on an empty list).
    if (!index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // checkIndex above has ruled out rows outside the list, so card() returns a card here.
    Svcard& c = *card(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return nameLine(c, emptyText());
        case PhoneRole:
            return phoneLine(c, emptyText());
        case NumberRole:
            // The number here is the row plus one; a filtering model in front maps its rows back
            // to these so it shows the document's number.
            return index.row() + 1;
        case SelectedRole:
            // With no selection, selectedIndex is -1 and no row matches.
            return index.row() == document_.selectedIndex;
        case Qt::CheckStateRole:
            return c.checked ? Qt::Checked : Qt::Unchecked;
        case ProblemRole:
            // Without a problemOf_ function no card has a problem, and the tooltip below is empty
            // too.
            return problemOf_ ? problemOf_(c) : QString();
        case Qt::ToolTipRole: {
            const QString problem = problemOf_ ? problemOf_(c) : QString();
            return problem.isEmpty() ? QVariant() : QVariant(problem);
        }
        case Qt::AccessibleTextRole: {
            const QString empty = emptyText();
            // Reads for example as "3 Ann 0123", with the problem text appended after a space when
            // there is one.
            const QString text = QStringLiteral("%1 %2 %3")
                                     .arg(index.row() + 1)
                                     .arg(nameLine(c, empty), phoneLine(c, empty));
            const QString problem = problemOf_ ? problemOf_(c) : QString();
            return problem.isEmpty() ? text : text + u' ' + problem;
        }
        default:
            return {};
    }
}

bool CardListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // The tick has two states only; anything but a full tick clears it.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    // True even when the tick already had that state; setChecked announces it either way.
    return true;
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

void CardListModel::selectionMoved(int from, int to) {
    // Rows out of range are skipped, so a move from -1 to row 4 redraws only row 4.
    if (from == to) return;
    for (int r : {from, to}) {
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r), index(r), {SelectedRole});
    }
}

void CardListModel::setChecked(int row, bool checked) {
    Svcard* c = card(row);
    if (!c) return;
    // The count moves only when the tick actually flips, so ticking a ticked card twice cannot
    // count it twice.
    if (c->checked != checked) checkedCount_ += checked ? 1 : -1;
    c->checked = checked;
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
}

void CardListModel::beginReplaceAll() { beginResetModel(); }

void CardListModel::endReplaceAll() {
    // Recounted before endResetModel so any listener of the reset already reads the new list's
    // count.
    checkedCount_ = 0;
    // Cards still being built are never ticked.
    for (std::size_t i = 0; i < document_.readyCards(); ++i)
        checkedCount_ += cards_[i]->checked ? 1 : 0;
    endResetModel();
}

void CardListModel::beginInsertAtTop() {
    // Set before beginInsertCards so the listeners of both the about-to-insert and the inserted
    // signals see a new card, and cleared only after endInsertCards has emitted.
    insertingNew_ = true;
    beginInsertCards(0, 0);
}

void CardListModel::endInsertAtTop() {
    endInsertCards();
    insertingNew_ = false;
}

void CardListModel::beginRemoveCards(int first, int last) {
    beginRemoveRows(QModelIndex(), first, last);
    // Counted off before the cards go, while card() can still reach them.
    for (int row = first; row <= last; ++row) {
        if (const Svcard* c = card(row); c && c->checked) --checkedCount_;
    }
}

void CardListModel::endRemoveCards() { endRemoveRows(); }

void CardListModel::beginInsertCards(int first, int last) {
    beginInsertRows(QModelIndex(), first, last);
    insertFirst_ = first;
    insertLast_ = last;
}

void CardListModel::endInsertCards() {
    // Counted after the cards are in the list; setting insertLast_ below insertFirst_ empties the
    // range, so an endInsertCards without a begin counts nothing.
    for (int row = insertFirst_; row <= insertLast_; ++row) {
        if (const Svcard* c = card(row); c && c->checked) ++checkedCount_;
    }
    insertLast_ = insertFirst_ - 1;
    endInsertRows();
}

void CardListModel::endUncheckAll() {
    // The count is set to zero without looking at the cards, then every row is redrawn.
    checkedCount_ = 0;
    refreshAll();
}

void CardListModel::refreshRow(int row) {
    if (card(row)) emit dataChanged(index(row), index(row));
}

void CardListModel::refreshAll() {
    // An empty list sends nothing, since index(0) and index(-1) would not be valid.
    if (cards_.empty()) return;
    emit dataChanged(index(0), index(rowCount() - 1));
}

}  // namespace qf
