/*
 * Proxy over the card list that shows every card, or, while a search query is set, only the source
 * rows whose cached search keys match it, held ascending in rows_. A search runs in time-bounded
 * slices driven by a single-shot timer. The first slice fills rows_ inside a model reset, and
 * later slices gather matches in pending_ and append them as row insertions. A query that narrows
 * the previous one searches only the earlier matches and whatever was still unexamined. Finished
 * results are kept, so returning to an earlier query restores its rows without searching. Source
 * edits, inserts, removals and resets update keys_ and shift or drop mapped rows, and a running
 * search restarts inside a reset.
 */
#include "list/card_filter_model.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace qf {
namespace {

// Cards looked at between two looks at the clock.
constexpr std::size_t kCardsBetweenClockReads = 512;
// How often a running search adds what it found to the list.
constexpr qint64 kShowEveryMs = 150;

}  // namespace

CardFilterModel::CardFilterModel(CardListModel* cards, QObject* parent)
    : QAbstractProxyModel(parent), cards_(cards) {
    setObjectName(QStringLiteral("cardFilterModel"));
    QAbstractProxyModel::setSourceModel(cards_);
    // One cached search key per source row; keys_ is reset on every source reset and shifted on
    // every insert or removal, so its indexes follow the source rows.
    keys_.reset(static_cast<std::size_t>(cards_->rowCount()));
    // With a zero interval, the next slice runs once the event loop has handled what is waiting,
    // so typing and painting go on between slices.
    slice_.setSingleShot(true);
    slice_.setInterval(0);
    connect(&slice_, &QTimer::timeout, this, [this] { runSlice(false); });

    connect(cards_, &QAbstractItemModel::dataChanged, this, &CardFilterModel::onDataChanged);
    connect(cards_, &QAbstractItemModel::modelAboutToBeReset, this,
            &CardFilterModel::onAboutToReset);
    connect(cards_, &QAbstractItemModel::modelReset, this, &CardFilterModel::onReset);
    connect(cards_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &CardFilterModel::onRowsAboutToBeInserted);
    connect(cards_, &QAbstractItemModel::rowsInserted, this, &CardFilterModel::onRowsInserted);
    connect(cards_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &CardFilterModel::onRowsAboutToBeRemoved);
    connect(cards_, &QAbstractItemModel::rowsRemoved, this, &CardFilterModel::onRowsRemoved);

    // Every change of the rows shown changes the counts.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(this, signal, this, &CardFilterModel::countsChanged);
    }
    connect(this, &QAbstractItemModel::modelReset, this, &CardFilterModel::countsChanged);
}

// ---------------------------------------------------------------------------------------
// Rows.

int CardFilterModel::sourceRow(int row) const {
    // Rows outside the view give -1.
    if (row < 0 || row >= rowCount()) return -1;
    return filtered_ ? rows_[static_cast<std::size_t>(row)] : row;
}

int CardFilterModel::rowOfSource(int sourceRow) const {
    if (sourceRow < 0 || sourceRow >= cards_->rowCount()) return -1;
    if (!filtered_) return sourceRow;
    // Binary search relies on rows_ being ascending: with rows_ {2, 5, 9}, source row 5 maps to
    // row 1 and source row 6 to -1.
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), sourceRow);
    return at != rows_.end() && *at == sourceRow ? static_cast<int>(at - rows_.begin()) : -1;
}

QModelIndex CardFilterModel::index(int row, int column, const QModelIndex& parent) const {
    // The list view asks for every row when it lays them out: no virtual calls here.
    const int rows = filtered_ ? static_cast<int>(rows_.size()) : cards_->CardListModel::rowCount();
    if (parent.isValid() || column != 0 || row < 0 || row >= rows) return {};
    return createIndex(row, column);
}

QModelIndex CardFilterModel::parent(const QModelIndex&) const { return {}; }

int CardFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return filtered_ ? static_cast<int>(rows_.size()) : cards_->rowCount();
}

int CardFilterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool CardFilterModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex CardFilterModel::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this) return {};
    return cards_->index(sourceRow(proxyIndex.row()), 0);
}

QModelIndex CardFilterModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid()) return {};
    const int row = rowOfSource(sourceIndex.row());
    return row < 0 ? QModelIndex() : index(row, 0);
}

std::size_t CardFilterModel::memoryBytes() const {
    std::size_t bytes =
        keys_.memoryBytes() + (rows_.capacity() + candidates_.capacity()) * sizeof(int);
    for (const Kept& kept : kept_) bytes += kept.rows.capacity() * sizeof(int);
    return bytes;
}

// ---------------------------------------------------------------------------------------
// Searching.

void CardFilterModel::setSearchText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    const SearchQuery query = makeSearchQuery(text.toStdString());
    // Different text that makeSearchQuery turns into the same query leaves the rows and any
    // running search as they are.
    if (query == query_) return;

    // The swap frees the storage of rows_ rather than only emptying it.
    if (query.empty()) {
        stopSearch();
        kept_.clear();
        beginResetModel();
        filtered_ = false;
        query_ = query;
        std::vector<int>().swap(rows_);
        narrowable_ = true;
        endResetModel();
        return;
    }

    // Only a finished search is kept, so a kept result is always complete.
    if (filtered_ && !scanning_) keep();
    // A result kept for this very query (a backspace) is taken back whole.
    for (auto kept = kept_.rbegin(); kept != kept_.rend(); ++kept) {
        if (kept->query != query) continue;
        stopSearch();
        beginResetModel();
        filtered_ = true;
        query_ = query;
        rows_ = kept->rows;
        holdsStaleRows_ = false;
        endResetModel();
        return;
    }
    // Narrowing looks only at earlier matches, so it is refused after an edit to a card that was
    // not shown (narrowable_ false).
    const bool narrow = filtered_ && narrowable_ && narrows(query, query_);
    query_ = query;
    startSearch(narrow);
}

void CardFilterModel::startSearch(bool narrow) {
    slice_.stop();
    beginResetModel();
    if (narrow) {
        // Only the matches so far and what the running search still has to look at.
        std::vector<int> candidates = std::move(rows_);
        // The running search's unexamined candidates follow its matches, and scanAll_ and next_
        // are left as they are, so the unscanned tail is still searched and the candidates stay
        // ascending.
        if (scanning_) {
            candidates.insert(candidates.end(), pending_.begin(), pending_.end());
            candidates.insert(candidates.end(),
                              candidates_.begin() + static_cast<std::ptrdiff_t>(candidate_),
                              candidates_.end());
        } else {
            // A finished search looked at every candidate, so its matches are the only ones a
            // narrower query can have.
            scanAll_ = false;
        }
        candidates_ = std::move(candidates);
    } else {
        candidates_.clear();
        scanAll_ = true;
        next_ = 0;
        narrowable_ = true;
    }
    candidate_ = 0;
    rows_.clear();
    holdsStaleRows_ = false;
    pending_.clear();
    filtered_ = true;
    scanning_ = true;
    // What the first slice finds appears through the reset itself; the timer continues any
    // remaining work after endResetModel.
    runSlice(true);
    endResetModel();
    if (scanning_) slice_.start();
}

bool CardFilterModel::matches(int sourceRow) {
    const Svcard* card = cards_->card(sourceRow);
    return card && keyMatches(keys_.key(static_cast<std::size_t>(sourceRow), *card), query_);
}

void CardFilterModel::runSlice(bool firstSlice) {
    if (!scanning_) return;
    QElapsedTimer clock;
    clock.start();
    std::vector<int> found;
    const int total = cards_->rowCount();
    bool timeUp = false;
    while (!timeUp) {
        // Cards are examined in batches of kCardsBetweenClockReads, with the clock read only
        // between batches: candidates first, then the full scan from next_ while scanAll_.
        std::size_t budget = kCardsBetweenClockReads;
        while (budget > 0 && candidate_ < candidates_.size()) {
            const int row = candidates_[candidate_++];
            if (matches(row)) found.push_back(row);
            --budget;
        }
        if (candidate_ >= candidates_.size()) {
            while (budget > 0 && scanAll_ && next_ < total) {
                if (matches(next_)) found.push_back(next_);
                ++next_;
                --budget;
            }
        }
        const bool done = candidate_ >= candidates_.size() && (!scanAll_ || next_ >= total);
        if (done) {
            scanning_ = false;
            std::vector<int>().swap(candidates_);
            candidate_ = 0;
            scanAll_ = false;
            break;
        }
        // A negative sliceMs_ sets no time limit, so the loop runs until the search is done.
        timeUp = sliceMs_ >= 0 && clock.elapsed() >= sliceMs_;
    }
    if (firstSlice) {
        // Inside the reset the caller began.
        rows_.insert(rows_.end(), found.begin(), found.end());
        sinceShown_.start();
    } else {
        pending_.insert(pending_.end(), found.begin(), found.end());
        // Later matches wait in pending_ and are shown at most every kShowEveryMs, or when the
        // search ends; appending keeps rows_ ascending, since each match lies after the rows
        // already found.
        if (!pending_.empty() && (!scanning_ || sinceShown_.elapsed() >= kShowEveryMs)) {
            const int first = static_cast<int>(rows_.size());
            beginInsertRows(QModelIndex(), first, first + static_cast<int>(pending_.size()) - 1);
            rows_.insert(rows_.end(), pending_.begin(), pending_.end());
            pending_.clear();
            endInsertRows();
            sinceShown_.start();
        }
    }
    if (!firstSlice) {
        if (scanning_) {
            slice_.start();
        } else {
            // The rows added were already counted through rowsInserted, but a search that ends
            // without a new match would otherwise report nothing.
            emit countsChanged();
        }
    }
}

void CardFilterModel::finishSearch() {
    // Runs the rest of a running search at once and restores the slice length; without a running
    // search runSlice returns at once.
    const int ms = sliceMs_;
    sliceMs_ = -1;
    runSlice(false);
    sliceMs_ = ms;
    slice_.stop();
}

void CardFilterModel::stopSearch() {
    slice_.stop();
    // rows_ stays as it is; matches still waiting in pending_ are dropped.
    scanning_ = false;
    pending_.clear();
    std::vector<int>().swap(candidates_);
    candidate_ = 0;
    scanAll_ = false;
    next_ = 0;
}

void CardFilterModel::keep() {
    // A query that is already the last one kept is not kept twice.
    if (!kept_.empty() && kept_.back().query == query_) return;
    // Cards added or edited while the query showed stay in view until it changes; a later
    // backspace to this query takes back only the cards that match it.
    std::vector<int> rows = rows_;
    if (holdsStaleRows_) std::erase_if(rows, [this](int row) { return !matches(row); });
    kept_.push_back({query_, std::move(rows)});
    // The kept results hold at most twice the document's rows; the oldest go first.
    const std::size_t limit = std::max<std::size_t>(1 << 16, 2 * keys_.size());
    std::size_t held = 0;
    for (const Kept& kept : kept_) held += kept.rows.size();
    while (held > limit && kept_.size() > 1) {
        held -= kept_.front().rows.size();
        kept_.erase(kept_.begin());
    }
}

// Looks at every card again for the query, after a change of the document's rows during a
// search. Runs inside a reset of this model.
void CardFilterModel::restart() {
    stopSearch();
    rows_.clear();
    holdsStaleRows_ = false;
    scanAll_ = true;
    next_ = 0;
    scanning_ = true;
    narrowable_ = true;
    runSlice(true);
}

// ---------------------------------------------------------------------------------------
// Changes of the document's cards.

void CardFilterModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles) {
    const int first = topLeft.row();
    const int last = bottomRight.row();
    // The text of a card changes through the editor, one card at a time; a range only asks
    // to draw the rows again (another language, all ticks cleared).
    const bool textChanged = roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                             roles.contains(CardListModel::NameRole) ||
                             roles.contains(CardListModel::PhoneRole);
    if (first == last && textChanged) {
        keys_.invalidate(static_cast<std::size_t>(first));
        kept_.clear();
        // A hidden card that was edited may match now, and narrowing would never look at it, so
        // the next search scans every card.
        if (filtered_ && rowOfSource(first) < 0) narrowable_ = false;
        // An edited shown card stays shown even if it no longer matches; keep() checks such rows
        // again.
        if (filtered_ && rowOfSource(first) >= 0) holdsStaleRows_ = true;
    }
    if (!filtered_) {
        emit dataChanged(index(first, 0), index(last, 0), roles);
        return;
    }
    if (first == last) {
        const int row = rowOfSource(first);
        if (row >= 0) emit dataChanged(index(row, 0), index(row, 0), roles);
    } else if (!rows_.empty()) {
        // A range changes only how rows look, so every shown row is repainted.
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
    }
}

void CardFilterModel::onAboutToReset() {
    slice_.stop();
    // The reset begun here is ended in onReset, after keys_ and the search are rebuilt.
    beginResetModel();
}

void CardFilterModel::onReset() {
    keys_.reset(static_cast<std::size_t>(cards_->rowCount()));
    kept_.clear();
    if (filtered_) {
        restart();
    } else {
        stopSearch();
    }
    endResetModel();
    if (scanning_) slice_.start();
}

void CardFilterModel::onRowsAboutToBeInserted(const QModelIndex&, int first, int last) {
    // During a scan, candidates_ and next_ hold source rows that the insertion would shift, so the
    // search starts over inside a reset that finishReset ends.
    if (filtered_ && scanning_) {
        slice_.stop();
        resetting_ = true;
        beginResetModel();
        return;
    }
    // While filtered, which of the cards are shown is known once they are in the list.
    if (filtered_) return;
    // Unfiltered rows pass straight through; the flag pairs this begin with the end in
    // onRowsInserted.
    insertPassed_ = true;
    beginInsertRows(QModelIndex(), first, last);
}

void CardFilterModel::finishReset() {
    resetting_ = false;
    restart();
    endResetModel();
    if (scanning_) slice_.start();
}

void CardFilterModel::onRowsInserted(const QModelIndex&, int first, int last) {
    const int count = last - first + 1;
    keys_.insert(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    kept_.clear();
    if (resetting_) {
        finishReset();
        return;
    }
    if (filtered_) {
        // The rows shown keep their rows; the cards after the new ones moved down.
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), first);
        // With rows_ {2, 5, 9} and rows 4 and 5 inserted (count 2), 5 and 9 become 7 and 11, and
        // matching new rows go in at place 1, giving {2, 4, 5, 7, 11}.
        for (auto row = at; row != rows_.end(); ++row) *row += count;
        // A new card is shown whatever it holds, so that the card just added can be edited;
        // cards put back (an undo) are shown when they match.
        std::vector<int> shown;
        for (int row = first; row <= last; ++row) {
            if (matches(row)) {
                shown.push_back(row);
            } else if (cards_->insertingNewCard()) {
                shown.push_back(row);
                holdsStaleRows_ = true;
            }
        }
        if (!shown.empty()) {
            const int place = static_cast<int>(at - rows_.begin());
            beginInsertRows(QModelIndex(), place, place + static_cast<int>(shown.size()) - 1);
            rows_.insert(rows_.begin() + place, shown.begin(), shown.end());
            endInsertRows();
        }
    }
    if (insertPassed_) {
        insertPassed_ = false;
        endInsertRows();
    }
}

void CardFilterModel::onRowsAboutToBeRemoved(const QModelIndex&, int first, int last) {
    // As with an insertion, a running scan would hold source rows that the removal shifts, so the
    // search restarts inside a reset.
    if (filtered_ && scanning_) {
        slice_.stop();
        resetting_ = true;
        beginResetModel();
        return;
    }
    if (!filtered_) {
        removePassed_ = true;
        beginRemoveRows(QModelIndex(), first, last);
        return;
    }
    // Only shown rows within first..last leave the view; when none of them is shown, nothing is
    // announced.
    const auto from = std::lower_bound(rows_.begin(), rows_.end(), first);
    const auto to = std::lower_bound(rows_.begin(), rows_.end(), last + 1);
    if (from == to) return;
    removePassed_ = true;
    beginRemoveRows(QModelIndex(), static_cast<int>(from - rows_.begin()),
                    static_cast<int>(to - rows_.begin()) - 1);
}

void CardFilterModel::onRowsRemoved(const QModelIndex&, int first, int last) {
    const int count = last - first + 1;
    keys_.erase(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    kept_.clear();
    if (resetting_) {
        finishReset();
        return;
    }
    if (filtered_) {
        const auto from = std::lower_bound(rows_.begin(), rows_.end(), first);
        const auto to = std::lower_bound(rows_.begin(), rows_.end(), last + 1);
        // With rows_ {2, 5, 9} and rows 4 to 6 removed (count 3), 5 is erased and 9 becomes 6,
        // giving {2, 6}.
        for (auto row = rows_.erase(from, to); row != rows_.end(); ++row) *row -= count;
    }
    if (removePassed_) {
        removePassed_ = false;
        endRemoveRows();
    }
}

}  // namespace qf
