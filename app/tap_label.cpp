/*
 * Calls onTap, if one is set, when a left press that began on the label is released inside its
 * rectangle.
 */
#include "tap_label.h"

#include <QMouseEvent>

namespace qf {

TapLabel::TapLabel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapLabel::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void TapLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = pressed_ && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    // This is cleared on every release, so a later release without a new press never counts.
    pressed_ = false;
    if (tapped && onTap) onTap();
}

}  // namespace qf
