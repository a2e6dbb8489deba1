// The contact list: one row per card of the document that the search shows (every card
// without a search), built only as rows come into view. A tap on a row's text block selects
// the card; a tap on its tick box ticks or unticks it and keeps the selection. With the
// keyboard focus, the arrow keys select the row they move to, Space ticks the selected row
// and Return selects it again. All are reported through cardSelected() (the card's index in the
// document, or -1 after a tick). Rows are the list's own rows, which differ from the cards'
// indices while a search filters.
#pragma once

#include <QListView>
#include <QPointer>

#include <utility>

#include "list/card_filter_model.h"
#include "list/card_list_model.h"
#include "list/card_order_model.h"

class QPropertyAnimation;

namespace qf {

class CardListDelegate;
class CardSortKeys;

class ListCardView : public QListView {
    Q_OBJECT

  public:
    explicit ListCardView(CardListModel* model, QWidget* parent = nullptr);

    // The document's cards, the cards the search shows, and the rows the list shows of those
    // (in the order chosen, narrowed to a group).
    CardListModel* cardModel() const { return model_; }
    CardFilterModel* filterModel() const { return filter_; }
    CardOrderModel* rowsModel() const { return rows_; }

    // Draws the rows in view again from their cards, and nothing else. (Rows out of view are
    // read from their cards when they come into view.)
    void redrawRowsInView();
    // Scrolls to the top in 100 ms with a bouncing start.
    void scrollToTopAnimated();
    // Ticks or unticks row as a tap on its tick box does.
    void toggleTick(int row);

    // Where the parts of a row lie, for taps and tests (viewport coordinates).
    QRect textBlockRect(int row) const;
    QRect tickRect(int row) const;
    QRect numberRect(int row) const;

    // The height of every row.
    int rowHeight() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

  signals:
    // The tapped card's index in the document, or -1 after a tick changed.
    void cardSelected(int index);
    // The list is about to tick or untick a card: pending edits go into the cards first.
    void aboutToTick();

  protected:
    // Every row has the same size whatever it shows, so a change of data only redraws the
    // rows in view; the list view's own handling would lay out all rows again.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QRect partRect(int row, int area) const;
    // The rows the viewport's rectangle area touches; empty (first > last) for none.
    std::pair<int, int> rowsIn(const QRect& area) const;

    CardListModel* model_;
    // Made before the search's rows, so that the keys follow a change of the cards first.
    CardSortKeys* keys_;
    CardFilterModel* filter_;
    CardOrderModel* rows_;
    CardListDelegate* delegate_;
    QPointer<QPropertyAnimation> scroll_;
    int pressedRow_ = -1;
    int pressedArea_ = 0;
};

}  // namespace qf
