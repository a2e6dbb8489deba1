/*
 * Keeps, for each card of the document, a name key, its group numbers and the cards' name order,
 * and follows the card model's changes. A whole document's keys are made by a Job on a
 * low-priority QThread from copies of the card texts, started from a single-shot timer. takeResult
 * installs the Job's result on the interface thread. Until then ready_ is false and every query
 * answers empty or -1. Once ready, a reset drops the keys and schedules a new Job; an insert,
 * removal or single-card edit patches keys_, order_, rank_ and the group counts in place. An
 * insert of more than kKeysMadeAtOnce cards goes back to the thread instead.
 */
#include "list/card_sort_keys.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

#include "card/simple_vcard_parser.h"
#include "list/card_list_model.h"

namespace qf {
namespace {

// Cards added or removed at once whose keys are made on the interface thread; more are made
// on the thread, as for a whole document.
constexpr int kKeysMadeAtOnce = 2000;
// How long the keys of a document just opened wait while the list does not need them yet: a
// large file's last cards are still being built then.
constexpr int kIdleDelayMs = 400;
// How often the keys look again whether a large file's cards are all built.
constexpr int kBuildingDelayMs = 100;

}  // namespace

// The keys of a whole document, made from a copy of its cards' texts.
struct CardSortKeys::Job {
    // Copies taken on the interface thread, so the thread never reads the live cards; released
    // once the keys are made.
    std::vector<CardText> texts;
    NameCollation collation;
    // Set by stopThread. run checks it only in its first loop, so the sort and the group numbering
    // still run to the end before the wait returns.
    std::atomic<bool> stop{false};
    KeyTable keys;
    std::vector<int> order;
    std::vector<std::vector<std::uint32_t>> groupsOfCard;
    std::vector<std::string> groupNames;

    void run() {
        const std::size_t count = texts.size();
        // Only the thread touches these members until it finishes; takeResult moves them out after
        // that.
        keys.reserve(count, count * 24);
        std::vector<std::vector<std::string>> groups(count);
        // One thread: the other core stays with the window.
        for (std::size_t i = 0; i < count; ++i) {
            // Looks at stop once every 1024 cards (i = 0, 1024, 2048, …) to keep the atomic load
            // out of most steps.
            if ((i & 1023) == 0 && stop.load(std::memory_order_relaxed)) return;
            const Svcard card(Svcard::fromPiece, texts[i].view());
            CardOrderFacts facts = orderFactsOf(card, collation);
            keys.push_back(facts.nameKey);
            groups[i] = std::move(facts.groups);
        }
        // Swapping with an empty vector frees the copies' memory before the sort, not just their
        // contents.
        std::vector<CardText>().swap(texts);
        const std::vector<std::uint32_t> sorted = orderOfKeys(keys);
        order.assign(sorted.begin(), sorted.end());
        groupsOfCard.resize(count);
        // Groups are numbered in order of first appearance, walking cards in file order. With card
        // 0 in {"b","a"} and card 1 in {"a"}, groupNames is ["b","a"] and groupsOfCard is
        // [[0,1],[1]].
        std::unordered_map<std::string, std::uint32_t> numbers;
        for (std::size_t i = 0; i < count; ++i) {
            for (std::string& group : groups[i]) {
                auto [at, added] =
                    numbers.try_emplace(group, static_cast<std::uint32_t>(groupNames.size()));
                if (added) groupNames.push_back(std::move(group));
                groupsOfCard[i].push_back(at->second);
            }
        }
    }
};

CardSortKeys::CardSortKeys(CardListModel* cards, QObject* parent) : QObject(parent), cards_(cards) {
    setObjectName(QStringLiteral("cardSortKeys"));
    connect(cards_, &QAbstractItemModel::modelReset, this, &CardSortKeys::onReset);
    connect(cards_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { onRowsInserted(first, last); });
    connect(cards_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { onRowsRemoved(first, last); });
    // Only a text change of a single row reaches onCardChanged; an empty roles list means every
    // role changed.
    connect(cards_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                // A card's text changes one card at a time; ranges and ticks draw rows again.
                const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                                  roles.contains(CardListModel::NameRole);
                if (text && topLeft.row() == bottomRight.row()) onCardChanged(topLeft.row());
            });
    // A model that already has cards gets its keys after the usual delay, as if just opened.
    if (cards_->rowCount() > 0) scheduleRebuild();
}

CardSortKeys::~CardSortKeys() { stopThread(); }

void CardSortKeys::setLanguage(const std::string& language) {
    // Setting the same language again keeps the keys as they are.
    if (language == collation_.language()) return;
    collation_ = NameCollation(language);
    // Taken before stopThread and clearKeys reset both; listeners hear of the change only if there
    // was an order or a pending one to drop.
    const bool hadKeys = ready_ || thread_;
    stopThread();
    clearKeys();
    // An empty document is ready at once with no keys and no signals.
    if (cards_->rowCount() == 0) {
        ready_ = true;
        return;
    }
    if (hadKeys) {
        emit orderChanged();
        emit groupsChanged();
    }
    scheduleRebuild();
}

void CardSortKeys::setEager(bool eager) {
    eager_ = eager;
    // Only a rebuild still waiting on its timer is brought forward; start(0) fires on the next
    // pass of the event loop, not here.
    if (eager_ && !ready_ && !thread_ && delay_ && delay_->isActive()) delay_->start(0);
}

void CardSortKeys::scheduleRebuild(int delayMs) {
    if (!delay_) {
        delay_ = new QTimer(this);
        delay_->setSingleShot(true);
        connect(delay_, &QTimer::timeout, this, &CardSortKeys::rebuild);
    }
    // Restarting the timer pushes a rebuild already waiting back to the new delay.
    delay_->start(delayMs >= 0 ? delayMs : eager_ ? 0 : kIdleDelayMs);
}

int CardSortKeys::rankOf(int position) const {
    if (!ready_ || position < 0 || static_cast<std::size_t>(position) >= rank_.size()) return -1;
    return rank_[static_cast<std::size_t>(position)];
}

int CardSortKeys::groupNumber(const std::string& group) const {
    const auto at = groupNumbers_.find(group);
    // Group names stay numbered after their last card leaves, so numbers held elsewhere keep their
    // meaning; such a group answers -1 here.
    if (at == groupNumbers_.end() || groupCounts_[at->second] == 0) return -1;
    return static_cast<int>(at->second);
}

bool CardSortKeys::inGroup(int position, int group) const {
    if (!ready_ || position < 0 || static_cast<std::size_t>(position) >= groupsOfCard_.size())
        return false;
    const auto& groups = groupsOfCard_[static_cast<std::size_t>(position)];
    return std::find(groups.begin(), groups.end(), static_cast<std::uint32_t>(group)) !=
           groups.end();
}

// ---------------------------------------------------------------------------------------
// Keys of a whole document.

void CardSortKeys::clearKeys() {
    // The swaps with empty vectors give their memory back, which clear() alone would keep.
    ready_ = false;
    keys_.clear();
    std::vector<int>().swap(order_);
    std::vector<int>().swap(rank_);
    std::vector<std::vector<std::uint32_t>>().swap(groupsOfCard_);
    groupNames_.clear();
    groupNumbers_.clear();
    groupCounts_.clear();
    shownGroups_.clear();
}

void CardSortKeys::rebuild() {
    // Stops a timer shot still pending, so a rebuild called directly is not followed by a second
    // one.
    if (delay_) delay_->stop();
    // A Job already running is discarded; its result never reaches takeResult's install.
    stopThread();
    const int count = cards_->rowCount();
    if (count == 0) {
        clearKeys();
        ready_ = true;
        emit orderChanged();
        emit groupsChanged();
        return;
    }
    // The last cards of a large file are still being built on other threads: the keys wait
    // for them rather than the window.
    if (!cards_->cardsBuilt()) {
        // Polls every 100 ms until the card model reports all cards built.
        scheduleRebuild(kBuildingDelayMs);
        return;
    }
    // Cleared before the copies are taken: an insert, removal or edit reported after this point
    // makes takeResult schedule another rebuild.
    changedMeanwhile_ = false;
    job_ = std::make_shared<Job>();
    job_->collation = collation_;
    job_->texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) job_->texts.push_back(cards_->card(i)->text());
    // The lambda holds its own shared_ptr, so the Job outlives job_.reset() in stopThread until
    // the thread lets go of it.
    thread_ = QThread::create([job = job_] { job->run(); });
    // finished is emitted on the worker thread and the slot runs on this object's thread through a
    // queued connection.
    connect(thread_, &QThread::finished, this, &CardSortKeys::takeResult);
    thread_->start(QThread::LowPriority);
}

void CardSortKeys::stopThread() {
    if (!thread_) return;
    job_->stop = true;
    thread_->wait();
    // The thread has finished after wait(), so deleting it directly is allowed here.
    delete std::exchange(thread_, nullptr);
    job_.reset();
}

void CardSortKeys::waitUntilReady() {
    // At most three rounds. A round whose result is dropped because cards changed meanwhile leaves
    // a new rebuild on the timer, which the next round starts at once.
    for (int tries = 0; tries < 3 && !ready_; ++tries) {
        if (delay_ && delay_->isActive()) {
            cards_->card(cards_->rowCount() - 1);  // waits for the cards still being built
            rebuild();
        }
        if (!thread_) return;
        thread_->wait();
        takeResult();
    }
}

void CardSortKeys::takeResult() {
    // A finished signal that arrives after stopThread finds thread_ null, or a newer thread not
    // yet finished, and is ignored.
    if (!thread_ || !thread_->isFinished()) return;
    // deleteLater, because this may run inside the thread's own finished signal.
    thread_->deleteLater();
    thread_ = nullptr;
    const std::shared_ptr<Job> job = std::move(job_);
    // A Job stopped part way through has incomplete keys.
    if (job->stop) return;
    // The cards changed while the thread read their copies: the keys are made again.
    if (changedMeanwhile_) {
        scheduleRebuild();
        return;
    }
    keys_ = std::move(job->keys);
    groupsOfCard_ = std::move(job->groupsOfCard);
    groupNames_ = std::move(job->groupNames);
    groupNumbers_.clear();
    groupCounts_.assign(groupNames_.size(), 0);
    // The name-to-number map and the counts are rebuilt here on the interface thread, not by the
    // Job.
    for (std::size_t i = 0; i < groupNames_.size(); ++i)
        groupNumbers_.emplace(groupNames_[i], static_cast<std::uint32_t>(i));
    for (const auto& groups : groupsOfCard_)
        for (std::uint32_t group : groups) ++groupCounts_[group];
    ready_ = true;
    // setOrder also derives rank_ from the order.
    setOrder(std::move(job->order));
    updateShownGroups();
    emit orderChanged();
    emit groupsChanged();
}

void CardSortKeys::setOrder(std::vector<int> order) {
    order_ = std::move(order);
    rank_.resize(order_.size());
    // rank_ is the inverse of order_: order [2,0,1] gives rank [1,2,0], since card 2 is first,
    // card 0 second and card 1 third.
    for (std::size_t place = 0; place < order_.size(); ++place)
        rank_[static_cast<std::size_t>(order_[place])] = static_cast<int>(place);
}

void CardSortKeys::updateShownGroups() {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < groupNames_.size(); ++i)
        if (groupCounts_[i] > 0) shown.push_back(groupNames_[i]);
    // Only groups with at least one card are listed, sorted in the collation's order.
    shownGroups_ = sortedTexts(std::move(shown), collation_);
}

// ---------------------------------------------------------------------------------------
// Changes of the cards.

void CardSortKeys::onReset() {
    stopThread();
    clearKeys();
    // orderChanged is not emitted here, only groupsChanged.
    emit groupsChanged();
    if (cards_->rowCount() > 0) {
        scheduleRebuild();
    } else {
        // An empty document needs no thread and is ready with empty keys.
        ready_ = true;
    }
}

// Sets the groups of the card at position; true when the list of groups changed.
bool CardSortKeys::setGroups(int position, const std::vector<std::string>& groups) {
    // Requires position to lie within groupsOfCard_. The result can be true even when the shown
    // list ends up the same: re-setting a card that alone is in group "a" to {"a"} drops the count
    // to 0 and raises it back to 1.
    bool changed = false;
    auto& numbers = groupsOfCard_[static_cast<std::size_t>(position)];
    // Old memberships are released first, so a card leaving and re-entering a group counts once.
    for (std::uint32_t group : numbers) changed |= --groupCounts_[group] == 0;
    numbers.clear();
    for (const std::string& group : groups) {
        auto [at, added] =
            groupNumbers_.try_emplace(group, static_cast<std::uint32_t>(groupNames_.size()));
        if (added) {
            groupNames_.push_back(group);
            groupCounts_.push_back(0);
        }
        changed |= groupCounts_[at->second]++ == 0;
        numbers.push_back(at->second);
    }
    return changed;
}

namespace {

// Where a card with key belongs in order: after every card of a smaller key, and among equal
// keys by its position.
std::vector<int>::iterator placeFor(std::vector<int>& order, const KeyTable& keys,
                                    std::string_view key, int position) {
    // The comparator ignores its second argument and compares each existing entry with (key,
    // position). This needs order to be sorted by key, then by position. With position 0 keyed "a"
    // and 3 keyed "b" in order, position 2 keyed "b" goes between them.
    return std::lower_bound(order.begin(), order.end(), position, [&](int other, int) {
        const std::string_view otherKey = keys[static_cast<std::size_t>(other)];
        return otherKey < key || (otherKey == key && other < position);
    });
}

}  // namespace

void CardSortKeys::onRowsInserted(int first, int last) {
    const int count = last - first + 1;
    if (!ready_) {
        // The thread reads copies of the cards as they were; a rebuild waiting reads them later.
        if (thread_) changedMeanwhile_ = true;
        return;
    }
    if (count > kKeysMadeAtOnce) {
        // Large inserts drop the keys and rebuild on the thread; orderChanged tells listeners the
        // order is gone until then.
        clearKeys();
        emit orderChanged();
        rebuild();
        return;
    }
    // Existing positions are shifted before any insertion, so every entry of order_ names the card
    // at its new position.
    for (int& position : order_)
        if (position >= first) position += count;
    const auto at = static_cast<std::ptrdiff_t>(first);
    // Empty slots are opened first so keys_ and groupsOfCard_ line up with the model's positions.
    // placeFor only reads keys of positions already in order_, never a slot still empty.
    keys_.insert(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    groupsOfCard_.insert(groupsOfCard_.begin() + at, static_cast<std::size_t>(count),
                         std::vector<std::uint32_t>());
    bool groupsChanged = false;
    for (int position = first; position <= last; ++position) {
        const Svcard* card = cards_->card(position);
        // A card the model cannot give yet gets empty facts: an empty key and no groups.
        CardOrderFacts facts = card ? orderFactsOf(*card, collation_) : CardOrderFacts{};
        keys_.set(static_cast<std::size_t>(position), facts.nameKey);
        groupsChanged |= setGroups(position, facts.groups);
        order_.insert(placeFor(order_, keys_, keys_[static_cast<std::size_t>(position)], position),
                      position);
    }
    // Rebuilds rank_ for the grown order.
    setOrder(std::move(order_));
    if (groupsChanged) {
        updateShownGroups();
        emit this->groupsChanged();
    }
}

void CardSortKeys::onRowsRemoved(int first, int last) {
    if (!ready_) {
        if (thread_) changedMeanwhile_ = true;
        return;
    }
    const int count = last - first + 1;
    bool groupsChanged = false;
    for (int position = first; position <= last; ++position)
        groupsChanged |= setGroups(position, {});
    const auto from = static_cast<std::ptrdiff_t>(first);
    keys_.erase(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    groupsOfCard_.erase(groupsOfCard_.begin() + from, groupsOfCard_.begin() + from + count);
    std::erase_if(order_, [&](int position) { return position >= first && position <= last; });
    // Later positions move up by the number removed: removing 2..3 turns position 4 into 2.
    for (int& position : order_)
        if (position > last) position -= count;
    setOrder(std::move(order_));
    if (groupsChanged) {
        updateShownGroups();
        emit this->groupsChanged();
    }
}

void CardSortKeys::onCardChanged(int position) {
    if (!ready_) {
        // The thread read the card before it changed.
        if (thread_) changedMeanwhile_ = true;
        return;
    }
    const Svcard* card = cards_->card(position);
    // A position beyond the keys is ignored.
    if (!card || static_cast<std::size_t>(position) >= keys_.size()) return;
    CardOrderFacts facts = orderFactsOf(*card, collation_);
    const bool groupsChanged = setGroups(position, facts.groups);
    // Only the first kLongestKey characters of the new key are compared with the stored one, so a
    // change past them leaves the card where it is.
    if (std::string_view(facts.nameKey).substr(0, KeyTable::kLongestKey) !=
        keys_[static_cast<std::size_t>(position)]) {
        // rank_ gives the card's current place in order_, so it is taken out before its key
        // changes and placeFor runs again.
        order_.erase(order_.begin() + rank_[static_cast<std::size_t>(position)]);
        keys_.set(static_cast<std::size_t>(position), facts.nameKey);
        order_.insert(placeFor(order_, keys_, keys_[static_cast<std::size_t>(position)], position),
                      position);
        setOrder(std::move(order_));
        emit orderChanged();
    }
    if (groupsChanged) {
        updateShownGroups();
        emit this->groupsChanged();
    }
}

}  // namespace qf
