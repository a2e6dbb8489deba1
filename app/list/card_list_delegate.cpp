/*
 * Paints one contact row and answers which part of it a point falls on, with paint(), hitTest()
 * and partRect() all built on the same layout(), so the painted parts and the tapped parts always
 * line up. layout() works left to right: a gap, the card's number as wide as its digits, a gap, a
 * square tick area centred in height, a gap, then the text block running to the row's right edge,
 * with the bottom pixel row kept for the rule. paint() adds the selection tint, the style's check
 * box, the picture, the warning sign and two elided lines inside those rectangles.
 */
#include "list/card_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "list/avatar_cache.h"
#include "list/card_filter_model.h"
#include "list/card_list_model.h"
#include "shell/theme.h"

namespace qf {
namespace {

constexpr int kGap = 10;          // before the number, the tick box and the text block
constexpr int kTickArea = 32;     // square tap area of the tick box
constexpr int kTextPadding = 20;  // above and below the two lines
constexpr int kLineSpacing = 2;   // between the name line and the telephone line
constexpr int kRuleHeight = 1;    // the line under each row
constexpr int kAvatar = 28;       // the round picture, before the two lines
constexpr int kMark = 16;         // the warning sign of a card with a problem, after the lines

}  // namespace

// The picture cache is built for kAvatar-pixel pictures; both fonts take fixed pixel sizes, so a
// row's height depends only on the application font's family and never on its point size.
CardListDelegate::CardListDelegate(QObject* parent)
    : QStyledItemDelegate(parent), avatars_(std::make_unique<AvatarCache>(kAvatar)) {
    numberFont_ = QApplication::font();
    numberFont_.setPixelSize(20);
    textFont_ = QApplication::font();
    textFont_.setPixelSize(14);
}

CardListDelegate::~CardListDelegate() = default;

CardListDelegate::Layout CardListDelegate::layout(const QRect& rowRect,
                                                  const QModelIndex& index) const {
    // The card's number in the whole document, which differs from the row while searching.
    const QString number = QString::number(index.data(CardListModel::NumberRole).toInt());
    // The number's width changes with its digits, so the tick box and text move right by one
    // digit's advance from row 9 to row 10.
    const int numberWidth = QFontMetrics(numberFont_).horizontalAdvance(number);
    const int contentHeight = rowRect.height() - kRuleHeight;
    Layout l;
    int x = rowRect.left() + kGap;
    l.number = QRect(x, rowRect.top(), numberWidth, contentHeight);
    x += numberWidth + kGap;
    // The tick area is centred in the content height: with a row of 81 px, the content is 80 px
    // and the box starts (80 - 32) / 2 = 24 px below the top.
    l.tick = QRect(x, rowRect.top() + (contentHeight - kTickArea) / 2, kTickArea, kTickArea);
    x += kTickArea + kGap;
    // QRect::right() is left + width - 1, so the +1 makes the block reach the row's last pixel; a
    // row narrower than the left parts gives a zero width, never a negative one.
    l.text = QRect(x, rowRect.top(), std::max(0, rowRect.right() + 1 - x), contentHeight);
    return l;
}

QSize CardListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const int line = QFontMetrics(textFont_).height();
    // Two text lines, the padding above and below, the spacing between and the rule: with a 17 px
    // line that is 20 + 17 + 2 + 17 + 20 + 1 = 77 px; the 200 is only a minimum width.
    return {200, kTextPadding + line + kLineSpacing + line + kTextPadding + kRuleHeight};
}

void CardListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Saved and restored around the whole paint so the fonts and pens set here do not reach the
    // next row the view paints.
    painter->save();
    const QRect row = option.rect;
    const Layout l = layout(row, index);

    // The tint follows the document's selection through SelectedRole, not the view's own selection
    // state.
    if (index.data(CardListModel::SelectedRole).toBool()) painter->fillRect(row, theme::blue(0.15));

    painter->setFont(numberFont_);
    painter->setPen(theme::blue());
    painter->drawText(l.number, Qt::AlignVCenter | Qt::AlignLeft,
                      QString::number(index.data(CardListModel::NumberRole).toInt()));

    // The box is drawn by the widget's style at the style's indicator size, centred in the 32 px
    // tap area, so it may be smaller than the area that takes the tap; option.widget must be set.
    QStyleOptionButton box;
    const QSize indicator(
        option.widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget),
        option.widget->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget));
    box.rect = QRect(QPoint(), indicator);
    box.rect.moveCenter(l.tick.center());
    box.state = QStyle::State_Enabled;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                       : QStyle::State_Off;
    box.palette = option.palette;
    option.widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter,
                                          option.widget);

    painter->setFont(textFont_);
    painter->setPen(option.palette.color(QPalette::Text));
    const QFontMetrics fm(textFont_);
    const int lineHeight = fm.height();
    // The picture is made for the rows painted only, and kept.
    int textLeft = l.text.left();
    // The picture is drawn only when the index comes from a CardFilterModel that has a card in
    // that row; the text then starts kAvatar + 6 px further right.
    if (const auto* rows = qobject_cast<const CardFilterModel*>(index.model())) {
        if (const Svcard* card = rows->card(index.row())) {
            const QRect picture(textLeft, l.text.top() + (l.text.height() - kAvatar) / 2, kAvatar,
                                kAvatar);
            painter->drawPixmap(picture.topLeft(),
                                avatars_->pixmap(*card, painter->device()->devicePixelRatioF()));
            textLeft += kAvatar + 6;
        }
    }
    int textRight = l.text.right();
    // A card whose change did not reach the server shows a warning sign at the row's end.
    if (!index.data(CardListModel::ProblemRole).toString().isEmpty()) {
        // The sign sits at the text block's right end, kGap inside it and centred in height; the
        // text lines then stop kGap before it.
        const QRect mark(l.text.right() + 1 - kGap - kMark,
                         l.text.top() + (l.text.height() - kMark) / 2, kMark, kMark);
        option.widget->style()
            ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, option.widget)
            .paint(painter, mark);
        textRight = mark.left() - kGap;
    }
    // The name line starts kTextPadding below the block's top and the phone line one line plus
    // kLineSpacing lower; each text is elided to its rectangle's width.
    QRect nameRect(textLeft, l.text.top() + kTextPadding, std::max(0, textRight + 1 - textLeft),
                   lineHeight);
    QRect phoneRect = nameRect.translated(0, lineHeight + kLineSpacing);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data(CardListModel::NameRole).toString(), Qt::ElideRight,
                                    nameRect.width()));
    painter->drawText(phoneRect, Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data(CardListModel::PhoneRole).toString(), Qt::ElideRight,
                                    phoneRect.width()));

    // row.bottom() + 1 - kRuleHeight is the row's last pixel row, the one layout() left out of the
    // content height.
    painter->fillRect(QRect(row.left(), row.bottom() + 1 - kRuleHeight, row.width(), kRuleHeight),
                      theme::blue(0.5));
    painter->restore();
}

// Returning false means no event is taken here, so a click never toggles the tick through the
// delegate's default handling.
bool CardListDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                   const QModelIndex&) {
    return false;
}

CardListDelegate::Area CardListDelegate::hitTest(const QRect& rowRect, const QModelIndex& index,
                                                 const QPoint& pos) const {
    // The three parts do not overlap; a point in a gap between them, or outside the row, gives
    // None.
    if (!rowRect.contains(pos)) return Area::None;
    const Layout l = layout(rowRect, index);
    if (l.text.contains(pos)) return Area::Text;
    if (l.tick.contains(pos)) return Area::Tick;
    if (l.number.contains(pos)) return Area::Number;
    return Area::None;
}

// Gives the same rectangles hitTest() tests, so a caller can place a focus frame or animation on
// exactly the tapped part; None gives an empty rectangle.
QRect CardListDelegate::partRect(const QRect& rowRect, const QModelIndex& index, Area area) const {
    const Layout l = layout(rowRect, index);
    switch (area) {
        case Area::Number:
            return l.number;
        case Area::Tick:
            return l.tick;
        case Area::Text:
            return l.text;
        case Area::None:
            break;
    }
    return {};
}

}  // namespace qf
