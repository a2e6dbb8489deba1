#include "list_card_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

#include "list_card_delegate.h"

namespace qf {

ListCardView::ListCardView(CardListModel* model, QWidget* parent)
    : QListView(parent),
      model_(model),
      filter_(new CardFilterModel(model, this)),
      delegate_(new ListCardDelegate(this)) {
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
    setMouseTracking(false);
    // A click on the list does not take the keyboard focus from a field being edited; the
    // list can still be reached with the Tab key.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAutoFillBackground(false);
}

void ListCardView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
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

void ListCardView::foo() { viewport()->update(); }

void ListCardView::scrollToTopAnimated() {
    if (scroll_) scroll_->stop();
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(100);
    animation->setEasingCurve(QEasingCurve::InBounce);
    animation->setEndValue(0);
    scroll_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect ListCardView::partRect(int row, int area) const {
    const QModelIndex index = filter_->index(row, 0);
    if (!index.isValid()) return {};
    return delegate_->partRect(visualRect(index), index, static_cast<ListCardDelegate::Area>(area));
}

QRect ListCardView::textBlockRect(int row) const {
    return partRect(row, static_cast<int>(ListCardDelegate::Area::Text));
}
QRect ListCardView::tickRect(int row) const {
    return partRect(row, static_cast<int>(ListCardDelegate::Area::Tick));
}
QRect ListCardView::numberRect(int row) const {
    return partRect(row, static_cast<int>(ListCardDelegate::Area::Number));
}

void ListCardView::toggleTick(int row) {
    Svcard* card = filter_->card(row);
    if (!card) return;
    if (beforeChange) beforeChange();
    filter_->setChecked(row, !card->checked);
    if (onSelected) onSelected(-1);
}

void ListCardView::mousePressEvent(QMouseEvent* event) {
    pressedRow_ = -1;
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    pressedRow_ = index.row();
    pressedArea_ =
        static_cast<int>(delegate_->hitTest(visualRect(index), index, event->position().toPoint()));
    setCurrentIndex(index);
}

void ListCardView::mouseMoveEvent(QMouseEvent*) {}

void ListCardView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ListCardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressedRow_ < 0) return;
    const int row = pressedRow_;
    pressedRow_ = -1;
    // A tap acts where it was pressed and released on the same part of the same row.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row) return;
    const auto area = delegate_->hitTest(visualRect(index), index, event->position().toPoint());
    if (static_cast<int>(area) != pressedArea_) return;
    if (area == ListCardDelegate::Area::Text) {
        foo();
        if (onSelected) onSelected(filter_->sourceRow(row));
    } else if (area == ListCardDelegate::Area::Tick) {
        toggleTick(row);
    }
}

void ListCardView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Space) {
            toggleTick(current.row());
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            foo();
            if (onSelected) onSelected(filter_->sourceRow(current.row()));
            return;
        }
    }
    QListView::keyPressEvent(event);
    // Up, Down, Page Up, Page Down, Home and End select the row they move to: the editor
    // follows at once.
    const QModelIndex moved = currentIndex();
    if (moved.isValid() && moved != current) {
        foo();
        if (onSelected) onSelected(filter_->sourceRow(moved.row()));
    }
}

}  // namespace qf
