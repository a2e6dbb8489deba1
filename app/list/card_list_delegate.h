// Paints one row of the contact list: the row number, the tick box, the card's round picture
// and the text block with the name line over the first-telephone line; and tells which of them a
// point falls on.
#pragma once

#include <QStyledItemDelegate>

#include <memory>

namespace qf {

class AvatarCache;

class CardListDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    enum class Area { None, Number, Tick, Text };

    explicit CardListDelegate(QObject* parent = nullptr);
    ~CardListDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The list handles taps and ticks itself.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The part of the row drawn in rowRect that pos falls on.
    Area hitTest(const QRect& rowRect, const QModelIndex& index, const QPoint& pos) const;
    // Where a part of the row drawn in rowRect lies.
    QRect partRect(const QRect& rowRect, const QModelIndex& index, Area area) const;

    // The pictures of the rows painted so far.
    const AvatarCache& avatars() const { return *avatars_; }

  private:
    struct Layout {
        QRect number;
        QRect tick;  // the tap area of the tick box
        QRect text;
    };
    Layout layout(const QRect& rowRect, const QModelIndex& index) const;

    QFont numberFont_;
    QFont textFont_;
    std::unique_ptr<AvatarCache> avatars_;
};

}  // namespace qf
