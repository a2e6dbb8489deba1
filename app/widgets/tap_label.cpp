/*
 * Emits tapped for a left press released inside the label. It also emits it for Return, Enter or
 * Space without modifiers while the label has focus. Other keys go on to QLabel.
 */
#include "widgets/tap_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace qf {

TapLabel::TapLabel(QWidget* parent) : QLabel(parent) {
    // TabFocus rather than StrongFocus: a click does not move the focus here, but Tab does.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void TapLabel::mousePressEvent(QMouseEvent* event) { pressed_ = event->button() == Qt::LeftButton; }

void TapLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tap) emit tapped();
}

void TapLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        event->modifiers() == Qt::NoModifier) {
        emit tapped();
        return;
    }
    QLabel::keyPressEvent(event);
}

}  // namespace qf
