// The contact list as the search shows it: the rows of the cards that match the search text,
// in the document's order, each still numbered by its place in the whole document. Without a
// search text it shows every card and keeps no table of rows.
//
// A search never holds the window for long: it looks at the cards in slices of a few
// milliseconds between events, shows what the first slice found at once and adds what the
// later ones find every 150 ms and at the end. A query that extends the one
// before (one more letter typed) looks only at that one's matches; a query seen before in
// this chain of typing (a backspace) takes back its kept result. The cards' search keys are
// made as a search first reads them and kept until the card changes.
#pragma once

#include <QAbstractProxyModel>
#include <QElapsedTimer>
#include <QTimer>

#include <vector>

#include "document/card_search.h"
#include "list/card_list_model.h"

namespace qf {

class CardFilterModel : public QAbstractProxyModel {
    Q_OBJECT

  public:
    explicit CardFilterModel(CardListModel* cards, QObject* parent = nullptr);

    CardListModel* cards() const { return cards_; }

    // Shows the cards that match text; the empty text shows every card.
    void setSearchText(const QString& text);
    QString searchText() const { return text_; }
    bool isFiltered() const { return filtered_; }
    // True while a search has cards left to look at.
    bool isSearching() const { return scanning_; }
    // Looks at every card left, at once (for tests and benchmarks).
    void finishSearch();
    // How long one slice of a search may hold the window.
    void setSliceMilliseconds(int ms) { sliceMs_ = ms; }

    int shownCount() const { return rowCount(); }
    int totalCount() const { return cards_->rowCount(); }

    // The document's index of the card in row, -1 when there is none; and back.
    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const;
    Svcard* card(int row) const { return cards_->card(sourceRow(row)); }
    void setChecked(int row, bool checked) { cards_->setChecked(sourceRow(row), checked); }

    // Bytes held by the search keys and the tables of rows.
    std::size_t memoryBytes() const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

  signals:
    // The number of rows shown or of cards changed, or a search started or ended.
    void countsChanged();

  private:
    // A finished search kept for a later backspace.
    struct Kept {
        SearchQuery query;
        std::vector<int> rows;
    };

    void startSearch(bool narrow);
    void runSlice(bool firstSlice);
    void stopSearch();
    void keep();
    void restart();
    bool matches(int sourceRow);

    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);
    void onAboutToReset();
    void onReset();
    void onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    // Ends a reset begun while a change of the card list interrupted a search, and goes on
    // searching.
    void finishReset();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);

    CardListModel* cards_;
    CardSearchKeys keys_;
    QString text_;
    SearchQuery query_;
    bool filtered_ = false;
    // The document's indices of the rows shown while filtered, ascending.
    std::vector<int> rows_;

    // What a running search still has to look at: candidates_ from candidate_ on, then the
    // cards from next_ to the end of the document when scanAll_.
    bool scanning_ = false;
    std::vector<int> candidates_;
    std::size_t candidate_ = 0;
    bool scanAll_ = false;
    int next_ = 0;
    // False once a card that is not shown changed: its new text may match a narrower query.
    bool narrowable_ = true;
    // True once rows_ shows a card that may not match the query: one added or edited while
    // the query showed.
    bool holdsStaleRows_ = false;
    // Matches found by slices and not yet shown: the list takes them in a few larger steps,
    // since every step lays out its rows again.
    std::vector<int> pending_;
    QElapsedTimer sinceShown_;
    std::vector<Kept> kept_;
    int sliceMs_ = 12;
    QTimer slice_;
    // A change of the source's rows is passed on as a reset while a search runs.
    bool resetting_ = false;
    bool insertPassed_ = false;
    bool removePassed_ = false;
};

}  // namespace qf
