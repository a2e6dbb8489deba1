/*
 * Shows the rows of a CardFilterModel, all of one height taken from the delegate. Each row's place
 * follows from its number and the scroll bar's value, with no per-row layout. updateGeometries
 * sizes the scroll range from the row count. paintEvent draws only the rows that meet the area
 * being repainted. A left-button press records the row and the delegate area under it; the release
 * acts only on that same row and area, choosing the card (text) or flipping its tick. Space, Enter
 * and the movement keys do the same from the keyboard; cardSelected reports the card's row in the
 * unfiltered model.
 */
#include "list/list_card_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>
#include <climits>

#include "list/card_list_delegate.h"

namespace qf {

// The filter and the delegate are children of the view and are deleted with it.
ListCardView::ListCardView(CardListModel* model, QWidget* parent)
    : QListView(parent),
      model_(model),
      filter_(new CardFilterModel(model, this)),
      delegate_(new CardListDelegate(this)) {
    setObjectName(QStringLiteral("cardList"));
    setAccessibleName(QStringLiteral("contacts"));
    setModel(filter_);
    setItemDelegate(delegate_);
    // Every row has the same height, so the view lays out 100,000 rows without asking each.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Move events then come only while a button is held, and mouseMoveEvent ignores those too.
    setMouseTracking(false);
    // A tap on a tick box does not take the keyboard focus from a field being edited; a tap
    // on a row's text gives the list the focus (mouseReleaseEvent), so the arrows go on from
    // there.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAutoFillBackground(false);
    // After the item view's own handling of the change (connected by setModel).
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &ListCardView::updateGeometries);
    connect(filter_, &QAbstractItemModel::modelReset, this, &ListCardView::updateGeometries);
}

void ListCardView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // A single row goes through the item view's own handling.
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The item view would measure every row of the range to find what to redraw; a range
    // of 100,000 rows then takes a tenth of a second. The rows in view are all there is to
    // redraw. The list has no item editors to update.
    viewport()->update();
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setLastRow(bottomRight.row());
        event.setFirstColumn(topLeft.column());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
}

// The list view would forget its layout and make it again row by row. The scroll range
// follows at once instead, so that a scroll right after the change reaches every row.
void ListCardView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
}

void ListCardView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

// ---------------------------------------------------------------------------------------
// Rows of one height, placed by their numbers.

int ListCardView::rowHeight() const {
    // The delegate is asked with an empty option and index, so the height is the same for every
    // row. The floor of 1 keeps the divisions in rowsIn, indexAt and moveCursor defined.
    return std::max(1, delegate_->sizeHint(QStyleOptionViewItem(), QModelIndex()).height());
}

std::pair<int, int> ListCardView::rowsIn(const QRect& area) const {
    const int rows = filter_->rowCount();
    // An empty result is {0, -1}, which callers test as first > last.
    if (rows == 0 || area.isEmpty()) return {0, -1};
    const qint64 h = rowHeight();
    const qint64 offset = verticalOffset();
    const qint64 top = std::max<qint64>(0, (area.top() + offset) / h);
    // With h = 40, a scroll value of 100 and an area from 0 to 199, the rows are (0+100)/40 = 2 to
    // (199+100)/40 = 7, clamped to the last row.
    const qint64 bottom = std::min<qint64>(rows - 1, (area.bottom() + offset) / h);
    return {static_cast<int>(top), static_cast<int>(bottom)};
}

QRect ListCardView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != filter_ || index.row() >= filter_->rowCount())
        return {};
    const qint64 h = rowHeight();
    // Computed in 64 bits, since row × height can exceed an int on long lists.
    const qint64 top = index.row() * h - verticalOffset();
    // Rows far out of view return an empty rect, so later use of its bottom or centre cannot
    // overflow.
    if (top < INT_MIN / 2 || top > INT_MAX / 2) return {};
    return {0, static_cast<int>(top), viewport()->width(), static_cast<int>(h)};
}

QModelIndex ListCardView::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= viewport()->width()) return {};
    const qint64 y = static_cast<qint64>(point.y()) + verticalOffset();
    // Points above the first row are not on any row.
    if (y < 0) return {};
    const qint64 row = y / rowHeight();
    if (row >= filter_->rowCount()) return {};
    return filter_->index(static_cast<int>(row), 0);
}

void ListCardView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != filter_) return;
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    // A row already fully in view is only repainted.
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    switch (hint) {
        case EnsureVisible:
            if (rect.top() < area.top()) {
                value += rect.top() - area.top();
            } else if (rect.bottom() > area.bottom()) {
                // A row below the view is scrolled up by its overflow, but no further than its own
                // top. With the view 0..299 and the row 280..319, the move is min(20, 280) = 20.
                value += std::min(rect.bottom() - area.bottom(), rect.top() - area.top());
            }
            break;
        case PositionAtTop:
            value += rect.top() - area.top();
            break;
        case PositionAtBottom:
            value += rect.bottom() - area.bottom();
            break;
        case PositionAtCenter:
            value += rect.center().y() - area.center().y();
            break;
    }
    // QScrollBar clamps the value to its range, so rows near either end stop at the limit.
    bar->setValue(value);
}

void ListCardView::doItemsLayout() {
    // Nothing to lay out: the scroll range follows the number of rows.
    QAbstractItemView::doItemsLayout();
}

void ListCardView::updateGeometries() {
    const qint64 h = rowHeight();
    const qint64 height = filter_->rowCount() * h;
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(static_cast<int>(h));
    bar->setPageStep(page);
    // With 1000 rows of 40 pixels and a 600-pixel viewport, the range is 0 to 39,400. A list
    // shorter than the viewport gets 0.
    bar->setRange(0, static_cast<int>(std::clamp<qint64>(height - page, 0, INT_MAX)));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

// The viewport's pixels are moved; verticalOffset reads the new value from the scroll bar.
void ListCardView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

int ListCardView::horizontalOffset() const { return 0; }

int ListCardView::verticalOffset() const { return verticalScrollBar()->value(); }

bool ListCardView::isIndexHidden(const QModelIndex&) const { return false; }

void ListCardView::paintEvent(QPaintEvent* event) {
    const auto [first, last] = rowsIn(event->rect());
    if (first > last) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Saved once so each row starts from the same state, and the focus flag of one row does not
    // carry to the next.
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = filter_->index(row, 0);
        option.rect = visualRect(index);
        option.state = state;
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

QModelIndex ListCardView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = filter_->rowCount();
    // With no rows, there is nowhere to move.
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    // With no current row, any movement starts at the first row.
    if (!current.isValid()) return filter_->index(0, 0);
    // Rows that fit in the viewport, at least one.
    const int perPage = std::max(1, viewport()->height() / rowHeight());
    int row = current.row();
    switch (cursorAction) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= perPage;
            break;
        case MovePageDown:
            row += perPage;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    // Moves are clamped: from row 8 of 10 with 5 rows per page, Page Down gives 13, clamped to 9.
    return filter_->index(std::clamp(row, 0, rows - 1), 0);
}

void ListCardView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel()) return;
    const auto [first, last] = rowsIn(rect.normalized());
    // An area with no rows selects an empty selection with the same command, so a Clear in command
    // still clears.
    if (first > last) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(QItemSelection(filter_->index(first, 0), filter_->index(last, 0)),
                             command);
}

QRegion ListCardView::visualRegionForSelection(const QItemSelection& selection) const {
    const QRect area = viewport()->rect();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // Ranges with no valid rows, or from another model, add nothing.
        if (!range.isValid() || range.model() != filter_) continue;
        const QRect top = visualRect(filter_->index(range.top(), 0));
        const QRect bottom = visualRect(filter_->index(range.bottom(), 0));
        // One rectangle from the top of a range's first row to the bottom of its last, cut to the
        // viewport.
        region += QRect(top.topLeft(), bottom.bottomRight()).intersected(area);
    }
    return region;
}

void ListCardView::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ListCardView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        // The list's accessible children are its rows, in order.
        QAccessibleEvent event(this, QAccessible::Focus);
        // The accessible child is the row number in the filter model.
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
#endif
    QAbstractItemView::currentChanged(current, previous);
}

void ListCardView::redrawRowsInView() { viewport()->update(); }

void ListCardView::scrollToTopAnimated() {
    // A scroll to the top still running is stopped before a new one starts.
    if (scroll_) scroll_->stop();
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(100);
    animation->setEasingCurve(QEasingCurve::InBounce);
    animation->setEndValue(0);
    scroll_ = animation;
    // The animation moves the scroll bar to 0 over 100 ms and deletes itself when it stops.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect ListCardView::partRect(int row, int area) const {
    const QModelIndex index = filter_->index(row, 0);
    // A row outside the filter gives an empty rect.
    if (!index.isValid()) return {};
    return delegate_->partRect(visualRect(index), index, static_cast<CardListDelegate::Area>(area));
}

QRect ListCardView::textBlockRect(int row) const {
    return partRect(row, static_cast<int>(CardListDelegate::Area::Text));
}
QRect ListCardView::tickRect(int row) const {
    return partRect(row, static_cast<int>(CardListDelegate::Area::Tick));
}
QRect ListCardView::numberRect(int row) const {
    return partRect(row, static_cast<int>(CardListDelegate::Area::Number));
}

void ListCardView::toggleTick(int row) {
    Svcard* card = filter_->card(row);
    // A row with no card does nothing and emits nothing.
    if (!card) return;
    // aboutToTick comes before the change, and cardSelected(-1) after it, in place of a card's
    // row.
    emit aboutToTick();
    filter_->setChecked(row, !card->checked);
    emit cardSelected(-1);
}

void ListCardView::mousePressEvent(QMouseEvent* event) {
    // Reset first, so a press off every row, or with another button, cancels a tap still pending.
    pressedRow_ = -1;
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    pressedRow_ = index.row();
    pressedArea_ =
        static_cast<int>(delegate_->hitTest(visualRect(index), index, event->position().toPoint()));
    // The row under the pointer must stay there until the release: a row cut by the
    // viewport's edge is not scrolled into view by the press.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    // setCurrentIndex would otherwise scroll a row cut by the edge into view under the pointer.
    setCurrentIndex(index);
    setAutoScroll(autoScroll);
}

void ListCardView::mouseMoveEvent(QMouseEvent*) {}

// A double click counts as a second press, so its release acts again: a double tap on a tick flips
// it twice.
void ListCardView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ListCardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressedRow_ < 0) return;
    const int row = pressedRow_;
    pressedRow_ = -1;
    // A tap acts where it was pressed and released on the same part of the same row.
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release on another row, or off every row, does nothing.
    if (!index.isValid() || index.row() != row) return;
    const auto area = delegate_->hitTest(visualRect(index), index, event->position().toPoint());
    if (static_cast<int>(area) != pressedArea_) return;
    // The text area chooses the card by its row in the unfiltered model; a tap elsewhere in the
    // row does nothing.
    if (area == CardListDelegate::Area::Text) {
        redrawRowsInView();
        emit cardSelected(filter_->sourceRow(row));
        setFocus(Qt::MouseFocusReason);
    } else if (area == CardListDelegate::Area::Tick) {
        toggleTick(row);
    }
}

void ListCardView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Space and Enter act only without modifiers and only with a current row; any other key goes
    // to QListView.
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Space) {
            toggleTick(current.row());
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            redrawRowsInView();
            emit cardSelected(filter_->sourceRow(current.row()));
            return;
        }
    }
    // QListView moves the current row through moveCursor.
    QListView::keyPressEvent(event);
    // Up, Down, Page Up, Page Down, Home and End select the row they move to: the editor
    // follows at once.
    const QModelIndex moved = currentIndex();
    if (moved.isValid() && moved != current) {
        redrawRowsInView();
        emit cardSelected(filter_->sourceRow(moved.row()));
    }
}

}  // namespace qf
