// The rows the contact list shows, in the order the user chose: the search's rows
// (CardFilterModel) in file order, or by name in the collation of the interface's language,
// and narrowed to the cards of one group when one is chosen. Each row keeps its card's number
// in the file. In file order with every group shown the rows are the search's own rows, and
// every change passes through as it is; otherwise a change of the rows lays them out again,
// keeping the list's current row on its card.
#pragma once

#include <QAbstractProxyModel>

#include <functional>
#include <string>
#include <vector>

#include "list/card_filter_model.h"

namespace qf {

class CardSortKeys;

class CardOrderModel : public QAbstractProxyModel {
    Q_OBJECT

  public:
    enum class Order { file, name };

    CardOrderModel(CardFilterModel* filter, CardSortKeys* keys, QObject* parent = nullptr);

    CardFilterModel* filter() const { return filter_; }
    CardSortKeys* keys() const { return keys_; }

    void setOrder(Order order);
    Order order() const { return order_; }
    // Shows the cards of group only; the empty text shows every group.
    void setGroup(const std::string& group);
    const std::string& group() const { return group_; }
    // True while a group narrows the rows.
    bool isNarrowed() const { return groupNumber_ >= 0; }

    // Rows shown, and all cards of the document.
    int shownCount() const { return rowCount(); }
    int totalCount() const { return filter_->totalCount(); }

    // The document's index of the card in row, -1 when there is none; and back.
    int sourceRow(int row) const;
    int rowOfSource(int sourceRow) const;
    Svcard* card(int row) const { return filter_->cards()->card(sourceRow(row)); }
    void setChecked(int row, bool checked) {
        filter_->cards()->setChecked(sourceRow(row), checked);
    }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

  signals:
    // The number of rows shown changed, or a search or a group started or ended.
    void countsChanged();

  private:
    // True when the rows are laid out here rather than passed through.
    bool arranges() const;
    // The filter's rows, ordered and narrowed.
    std::vector<int> arrangedRows() const;
    // Takes the order, the group and the filter's rows as they are now.
    void arrange();
    void beginLayout();
    void endLayout();
    // Lays the rows out again now (the order, the group or the keys changed).
    void relayout();
    void groupsChanged();
    // Passes a change of the filter's rows on as it is, or lays the rows out again after it.
    void rowsAboutToChange(const std::function<void()>& pass);
    void rowsChanged(const std::function<void()>& pass);
    bool stays(const Svcard* card) const;

    CardFilterModel* filter_;
    CardSortKeys* keys_;
    Order order_ = Order::file;
    std::string group_;
    int groupNumber_ = -1;

    // While arranged: the filter's rows in the order shown, and each filter row's place.
    bool arranged_ = false;
    std::vector<int> rows_;
    std::vector<int> placeOf_;
    // The cards of the persistent indices while the filter's rows change.
    std::vector<std::pair<QPersistentModelIndex, const Svcard*>> held_;
    int layoutDepth_ = 0;
    // A change of the filter's rows being passed on as it is; a new layout waits for its end.
    bool passing_ = false;
    bool relayoutWaits_ = false;
    // Cards shown whatever their groups until the group changes: a card added, or edited
    // while shown (as the search keeps them), ascending by address.
    std::vector<const Svcard*> staying_;
};

}  // namespace qf
