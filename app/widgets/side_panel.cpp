/*
 * Animates the panel's maximumWidth between 0 and the open width. Because the panel sits outside a
 * layout, it resizes itself to each animated value. The content keeps a fixed width and is hidden
 * once a closing animation ends.
 */
#include "widgets/side_panel.h"

#include <QPainter>
#include <QPropertyAnimation>

#include "shell/theme.h"

namespace qf {

SidePanel::SidePanel(QWidget* content, QWidget* parent)
    : QWidget(parent),
      content_(content),
      animation_(new QPropertyAnimation(this, "maximumWidth", this)) {
    setObjectName(QStringLiteral("sidePanel"));
    content_->setParent(this);
    // One pixel short of the open width, which leaves the last column for the blue edge that
    // paintEvent draws.
    content_->setGeometry(0, 0, kOpenWidth - 1, height());
    content_->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // It lies over other widgets, which must not show through.
    setAutoFillBackground(true);
    setMaximumWidth(0);
    animation_->setDuration(kAnimationMs);
    // Outside a layout the panel grows with its maximum width itself.
    connect(animation_, &QPropertyAnimation::valueChanged, this,
            [this](const QVariant& value) { resize(value.toInt(), height()); });
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        if (!open_) content_->hide();
    });
}

QSize SidePanel::sizeHint() const { return {kOpenWidth, 0}; }
// A zero minimum lets the panel shrink to nothing.
QSize SidePanel::minimumSizeHint() const { return {0, 0}; }

void SidePanel::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    // The content shows before opening starts. Hiding waits for the finished handler, so the
    // content stays visible while the panel closes.
    if (open_) content_->show();
    animation_->stop();
    // Starting from the current maximumWidth lets a reversal mid-animation continue from where the
    // panel is, for example from 80 down to 0, still over 120 ms.
    animation_->setStartValue(maximumWidth());
    animation_->setEndValue(open_ ? kOpenWidth : 0);
    animation_->start();
}

void SidePanel::resizeEvent(QResizeEvent*) {
    content_->setGeometry(0, 0, kOpenWidth - 1, height());
}

void SidePanel::paintEvent(QPaintEvent*) {
    // At width 0 there is no column to draw the edge in.
    if (width() == 0) return;
    QPainter painter(this);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), theme::blue(0.7));
}

}  // namespace qf
