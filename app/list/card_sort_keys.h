// What the contact list orders and narrows its rows by: each card's name key in the collation
// of the interface's language and its groups, and the document's cards in name order. The keys
// of a whole document (opened, or the language changed) are made on a thread of their own from
// a copy of the cards' texts, so the window never waits for them; until they are ready the
// list keeps the file's order. A card edited, added or removed later changes its keys at once.
//
// The keys follow the card model's announcements. They are made before the list's rows are:
// whoever lays out the rows on the same announcements connects after these keys.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/name_collation.h"

class QThread;
class QTimer;

namespace qf {

class CardListModel;

class CardSortKeys : public QObject {
    Q_OBJECT

  public:
    explicit CardSortKeys(CardListModel* cards, QObject* parent = nullptr);
    ~CardSortKeys() override;

    // Makes the keys in language's collation ("zh_TW", "zh_CN", "en"), on the thread.
    void setLanguage(const std::string& language);
    const std::string& language() const { return collation_.language(); }

    // Whether the list needs the order now: the keys of a document just opened are then made
    // at once rather than after a moment.
    void setEager(bool eager);

    // True when the keys are those of the cards as they are now.
    bool isReady() const { return ready_; }
    // Waits for the thread and takes its keys (for tests and benchmarks).
    void waitUntilReady();

    // The document's positions in name order (cards of one name in file order); empty while
    // not ready.
    const std::vector<int>& order() const { return order_; }
    // The place of the card at position in that order; -1 while not ready.
    int rankOf(int position) const;

    // Every group a card of the document is in, in the language's order; empty while not
    // ready.
    const std::vector<std::string>& groups() const { return shownGroups_; }
    // The number of a group for inGroup; -1 for one no card is in.
    int groupNumber(const std::string& group) const;
    bool inGroup(int position, int group) const;

  signals:
    // The order of the cards changed: keys made, or a card's name moved it.
    void orderChanged();
    // The list of groups changed.
    void groupsChanged();

  private:
    struct Job;

    void rebuild();
    void stopThread();
    void takeResult();
    void clearKeys();
    void setOrder(std::vector<int> order);
    bool setGroups(int position, const std::vector<std::string>& groups);
    // After delayMs, or the delay that the list's need gives when negative.
    void scheduleRebuild(int delayMs = -1);
    void updateShownGroups();

    void onReset();
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onCardChanged(int position);

    CardListModel* cards_;
    NameCollation collation_;
    bool ready_ = false;
    KeyTable keys_;
    std::vector<int> order_;
    std::vector<int> rank_;
    // The groups of each card, as numbers into groupNames_.
    std::vector<std::vector<std::uint32_t>> groupsOfCard_;
    std::vector<std::string> groupNames_;
    std::unordered_map<std::string, std::uint32_t> groupNumbers_;
    std::vector<std::size_t> groupCounts_;
    std::vector<std::string> shownGroups_;

    bool eager_ = false;
    QTimer* delay_ = nullptr;
    QThread* thread_ = nullptr;
    std::shared_ptr<Job> job_;
    // A card changed while the thread was making keys from copies of the cards.
    bool changedMeanwhile_ = false;
};

}  // namespace qf
