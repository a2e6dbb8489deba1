/*
 * Puts the filter's rows in the order and group the user chose, as a proxy over CardFilterModel.
 * When arranges() holds, rows_ lists the shown filter rows in order and placeOf_ maps each filter
 * row back to its place, or -1; otherwise both are empty and rows pass through one to one. Row
 * inserts and removes are passed on as such only while not arranged and outside a layout;
 * otherwise they become a layout change, counted in layoutDepth_, whose outermost end re-arranges
 * and moves each persistent index to its card's new row. passing_ marks a change being passed on,
 * and a relayout asked for meanwhile waits in relayoutWaits_. staying_ holds sorted card pointers
 * shown in a group they are not in.
 */
#include "list/card_order_model.h"

#include <algorithm>

#include "list/card_sort_keys.h"

namespace qf {

CardOrderModel::CardOrderModel(CardFilterModel* filter, CardSortKeys* keys, QObject* parent)
    : QAbstractProxyModel(parent), filter_(filter), keys_(keys) {
    setObjectName(QStringLiteral("cardOrderModel"));
    QAbstractProxyModel::setSourceModel(filter_);

    connect(filter_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // rowsAboutToChange either passes the insert on or opens a layout that rowsChanged
                // closes.
                rowsAboutToChange([=, this] { beginInsertRows({}, first, last); });
            });
    connect(filter_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // A card just added is shown whatever its groups, so that it can be edited.
                if (arranged_ && filter_->cards()->insertingNewCard()) {
                    for (int row = first; row <= last; ++row) {
                        const Svcard* card = filter_->card(row);
                        staying_.insert(std::lower_bound(staying_.begin(), staying_.end(), card),
                                        card);
                    }
                }
                rowsChanged([this] { endInsertRows(); });
            });
    connect(filter_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                rowsAboutToChange([=, this] { beginRemoveRows({}, first, last); });
            });
    connect(filter_, &QAbstractItemModel::rowsRemoved, this,
            [this] { rowsChanged([this] { endRemoveRows(); }); });
    // A reset passes on as one whatever the order: it keeps no row, and finding the cards of
    // the rows held would read cards a large file is still building.
    connect(filter_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // A reset inside a running layout becomes one more layout level, which the reset's end
        // closes, so layoutDepth_ stays balanced.
        if (layoutDepth_ > 0) {
            beginLayout();
            return;
        }
        passing_ = true;
        beginResetModel();
    });
    connect(filter_, &QAbstractItemModel::modelReset, this, [this] {
        if (!passing_) {
            endLayout();
            return;
        }
        arrange();
        endResetModel();
        passing_ = false;
        // With no card left in the document no card can stay.
        if (filter_->cards()->rowCount() == 0) staying_.clear();
        // A relayout asked for while the reset was being passed on runs now that it is done.
        if (std::exchange(relayoutWaits_, false)) relayout();
        emit countsChanged();
    });
    connect(filter_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                if (!arranged_) {
                    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0), roles);
                    return;
                }
                // A single row is found through placeOf_; a row not shown has place -1 and sends
                // no change.
                if (topLeft.row() == bottomRight.row()) {
                    const int place = placeOf_[static_cast<std::size_t>(topLeft.row())];
                    // A card edited while shown stays in view until the group changes.
                    const Svcard* card = filter_->card(topLeft.row());
                    // In a group the edited card is added to staying_ so it does not leave the
                    // view while it is being edited.
                    if (isNarrowed() && !stays(card))
                        staying_.insert(std::lower_bound(staying_.begin(), staying_.end(), card),
                                        card);
                    if (place >= 0) emit dataChanged(index(place, 0), index(place, 0), roles);
                } else if (!rows_.empty()) {
                    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
                }
            });
    connect(filter_, &CardFilterModel::countsChanged, this, &CardOrderModel::countsChanged);
    connect(keys_, &CardSortKeys::orderChanged, this, [this] {
        // A new key order changes the rows only when sorting by name or showing a group.
        if (order_ == Order::name || isNarrowed()) relayout();
    });
    connect(keys_, &CardSortKeys::groupsChanged, this, &CardOrderModel::groupsChanged);
}

// ---------------------------------------------------------------------------------------
// Rows.

bool CardOrderModel::arranges() const {
    // Arranging needs ready keys and either the name order or a chosen group; source order without
    // a group passes rows through.
    return keys_->isReady() && (order_ == Order::name || groupNumber_ >= 0);
}

bool CardOrderModel::stays(const Svcard* card) const {
    return std::binary_search(staying_.begin(), staying_.end(), card);
}

std::vector<int> CardOrderModel::arrangedRows() const {
    const int count = filter_->rowCount();
    const auto shows = [this](int filterRow) {
        if (groupNumber_ < 0) return true;
        return keys_->inGroup(filter_->sourceRow(filterRow), groupNumber_) ||
               (!staying_.empty() && stays(filter_->card(filterRow)));
    };
    std::vector<int> rows;
    // Unfiltered, filter rows are the document's rows, so the keys' order can be walked directly;
    // positions at or past the row count are skipped.
    if (order_ == Order::name && !filter_->isFiltered()) {
        // Every card: the keys' order is the rows' order.
        const std::vector<int>& order = keys_->order();
        rows.reserve(order.size());
        for (int position : order)
            if (position < count && shows(position)) rows.push_back(position);
        return rows;
    }
    for (int row = 0; row < count; ++row)
        if (shows(row)) rows.push_back(row);
    if (order_ == Order::name) {
        std::vector<std::pair<int, int>> ranked;
        ranked.reserve(rows.size());
        // Filtered, each shown row is paired with its rank and the pairs sorted; equal ranks fall
        // back to row order, so (5, row 0) and (2, row 3) give row 3 first.
        for (int row : rows) ranked.emplace_back(keys_->rankOf(filter_->sourceRow(row)), row);
        std::sort(ranked.begin(), ranked.end());
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = ranked[i].second;
    }
    return rows;
}

int CardOrderModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    // Goes through rows_ to the filter row, then through the filter to the document's index.
    return filter_->sourceRow(arranged_ ? rows_[static_cast<std::size_t>(row)] : row);
}

int CardOrderModel::rowOfSource(int sourceRow) const {
    const int filterRow = filter_->rowOfSource(sourceRow);
    if (!arranged_ || filterRow < 0) return filterRow;
    // placeOf_ covers the filter rows of the last arrange; a filter row past it gives -1.
    return static_cast<std::size_t>(filterRow) < placeOf_.size()
               ? placeOf_[static_cast<std::size_t>(filterRow)]
               : -1;
}

QModelIndex CardOrderModel::index(int row, int column, const QModelIndex& parent) const {
    // The list view asks for every row when it lays them out: no virtual calls here.
    const int rows =
        arranged_ ? static_cast<int>(rows_.size()) : filter_->CardFilterModel::rowCount();
    if (parent.isValid() || column != 0 || row < 0 || row >= rows) return {};
    return createIndex(row, column);
}

QModelIndex CardOrderModel::parent(const QModelIndex&) const { return {}; }

int CardOrderModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return arranged_ ? static_cast<int>(rows_.size()) : filter_->rowCount();
}

int CardOrderModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool CardOrderModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex CardOrderModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this) return {};
    const int row = proxyIndex.row();
    return filter_->index(arranged_ ? rows_[static_cast<std::size_t>(row)] : row, 0);
}

QModelIndex CardOrderModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const int row = sourceIndex.row();
    if (!arranged_) return index(row, 0);
    if (static_cast<std::size_t>(row) >= placeOf_.size()) return {};
    return index(placeOf_[static_cast<std::size_t>(row)], 0);
}

// ---------------------------------------------------------------------------------------
// Order and group.

void CardOrderModel::setOrder(Order order) {
    if (order == order_) return;
    order_ = order;
    // The keys are asked to be kept up to date eagerly only while they decide the order.
    keys_->setEager(order_ == Order::name);
    relayout();
}

void CardOrderModel::setGroup(const std::string& group) {
    if (group == group_) return;
    group_ = group;
    // Cards kept for the old group do not stay in the new one.
    staying_.clear();
    groupNumber_ = group_.empty() ? -1 : keys_->groupNumber(group_);
    relayout();
    emit countsChanged();
}

void CardOrderModel::groupsChanged() {
    // Nothing changes when the group's number among the keys' groups is the same as before.
    const int number = group_.empty() ? -1 : keys_->groupNumber(group_);
    if (number == groupNumber_) return;
    groupNumber_ = number;
    relayout();
    emit countsChanged();
}

// ---------------------------------------------------------------------------------------
// Layouts.

void CardOrderModel::relayout() {
    // While a change is being passed on, the relayout waits for its end.
    if (passing_) {
        relayoutWaits_ = true;
        return;
    }
    beginLayout();
    endLayout();
}

void CardOrderModel::rowsAboutToChange(const std::function<void()>& pass) {
    // While arranged, filter rows are not shown rows and cannot be passed on one by one, so the
    // change becomes a layout.
    if (arranged_ || layoutDepth_ > 0) {
        beginLayout();
        return;
    }
    passing_ = true;
    pass();
}

void CardOrderModel::rowsChanged(const std::function<void()>& pass) {
    if (!passing_) {
        endLayout();
        return;
    }
    pass();
    passing_ = false;
    // With nothing left to show no card can stay; after passing the change on, an arrangement that
    // now applies is made through a relayout.
    if (filter_->cards()->rowCount() == 0 || filter_->rowCount() == 0) staying_.clear();
    if (std::exchange(relayoutWaits_, false) || arranges()) relayout();
}

void CardOrderModel::arrange() {
    arranged_ = arranges();
    if (arranged_) {
        rows_ = arrangedRows();
        // Every filter row starts at -1, not shown, before the places of the shown rows are
        // written.
        placeOf_.assign(static_cast<std::size_t>(filter_->rowCount()), -1);
        for (std::size_t place = 0; place < rows_.size(); ++place)
            placeOf_[static_cast<std::size_t>(rows_[place])] = static_cast<int>(place);
    } else {
        // Swapping with empty vectors frees their memory, not just their contents.
        std::vector<int>().swap(rows_);
        std::vector<int>().swap(placeOf_);
    }
}

void CardOrderModel::beginLayout() {
    // Only the outermost level emits layoutAboutToBeChanged and notes each persistent index with
    // its card.
    if (layoutDepth_++ > 0) return;
    emit layoutAboutToBeChanged();
    held_.clear();
    for (const QModelIndex& index : persistentIndexList())
        held_.emplace_back(index, card(index.row()));
}

void CardOrderModel::endLayout() {
    // An end without a begin is ignored, and only the outermost end arranges and emits.
    if (layoutDepth_ == 0 || --layoutDepth_ > 0) return;
    arrange();
    // Each persistent index follows its card.
    if (!held_.empty()) {
        // The held cards are sorted without duplicates so one pass over the rows finds each one's
        // new row by binary search; a card no longer shown keeps -1.
        std::vector<const Svcard*> cards;
        for (const auto& held : held_) cards.push_back(held.second);
        std::sort(cards.begin(), cards.end());
        cards.erase(std::unique(cards.begin(), cards.end()), cards.end());
        std::vector<int> rowOf(cards.size(), -1);
        const int rows = rowCount();
        for (int row = 0; row < rows; ++row) {
            const auto at = std::lower_bound(cards.begin(), cards.end(), card(row));
            if (at != cards.end() && *at == card(row)) rowOf[at - cards.begin()] = row;
        }
        QModelIndexList from, to;
        for (const auto& [index, card] : held_) {
            const auto at = std::lower_bound(cards.begin(), cards.end(), card);
            // An index held with no card, or whose card is no longer shown, becomes invalid.
            const int row = card ? rowOf[at - cards.begin()] : -1;
            from << index;
            to << (row >= 0 ? this->index(row, 0) : QModelIndex());
        }
        held_.clear();
        changePersistentIndexList(from, to);
    }
    emit layoutChanged();
    emit countsChanged();
}

}  // namespace qf
