/*
 * Paints a disc that drops 4 pixels when pressed and accepts clicks only inside a circle. Return
 * and Enter click it as well.
 */
#include "widgets/save_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "shell/theme.h"

namespace qf {

SaveButton::SaveButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("saveButton"));
    // 56 wide and 60 high: the 4 extra pixels hold the pressed disc's drop and the shadow below
    // the raised disc.
    setFixedSize(kDiameter, kDiameter + 4);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SaveButton::keyPressEvent(QKeyEvent* event) {
    // Only keys without modifiers, so Ctrl+Return and similar keys still reach the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QSize SaveButton::sizeHint() const { return {kDiameter, kDiameter + 4}; }

bool SaveButton::hitButton(const QPoint& pos) const {
    // The centre is at y 30, halfway between the raised disc's centre at 28 and the pressed disc's
    // at 32, and the radius is 28. A press at (28, 2) lies exactly on the edge and counts; the
    // corner (0, 0) does not.
    const QPointF centre(kDiameter / 2.0, kDiameter / 2.0 + 2);
    const QPointF d = pos - centre;
    return d.x() * d.x() + d.y() * d.y() <= (kDiameter / 2.0) * (kDiameter / 2.0);
}

void SaveButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    // Pressed, the disc drops onto its shadow.
    const QRectF disc(0, down ? 4 : 0, kDiameter, kDiameter);
    if (!down) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        // The shadow is the same disc 3 pixels lower, drawn only while the button is raised.
        p.drawEllipse(disc.translated(0, 3));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(down ? theme::pressedBlue() : theme::blue());
    p.drawEllipse(disc);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        // A 2 pixel white ring 3 pixels inside the edge marks keyboard focus.
        p.drawEllipse(disc.adjusted(3, 3, -3, -3));
    }

    // A floppy disk: the body with a cut corner, the shutter and the label.
    const QPointF c = disc.center();
    // The 24 pixel icon is centred on the disc in both the raised and the pressed position.
    const qreal s = 24;
    const QRectF body(c.x() - s / 2, c.y() - s / 2, s, s);
    QPainterPath outline;
    outline.moveTo(body.topLeft());
    outline.lineTo(body.right() - 5, body.top());
    outline.lineTo(body.right(), body.top() + 5);
    outline.lineTo(body.bottomRight());
    outline.lineTo(body.bottomLeft());
    outline.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(outline);
    // The shutter and the label are painted in the disc's colour over the white body, so they look
    // like holes in it.
    p.setBrush(down ? theme::pressedBlue() : theme::blue());
    p.drawRect(QRectF(body.left() + 4, body.top() + 3, s - 12, 6));
    p.drawEllipse(QPointF(c.x(), body.bottom() - 7.5), 3.5, 3.5);
}

}  // namespace qf
