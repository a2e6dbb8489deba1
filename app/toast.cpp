#include "toast.h"

#include <QEvent>
#include <QTimer>

namespace qf {

Toast::Toast(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWordWrap(true);
    setMaximumWidth(qMax(240, parent->width() - 80));
    setStyleSheet(
        QStringLiteral("QLabel#toast { background: rgba(50, 50, 50, 230); color: white;"
                       " border-radius: 16px; padding: 10px 22px; font-size: 15px; }"));
    parent->installEventFilter(this);
}

Toast* Toast::show(QWidget* over, const QString& text, int ms) {
    QWidget* host = over->window();
    auto* toast = new Toast(text, host);
    toast->adjustSize();
    toast->place();
    toast->QLabel::show();
    toast->raise();
    if (ms > 0) {
        QTimer::singleShot(ms, toast, &QObject::deleteLater);
    } else {
        // A notice that stays goes when it is clicked.
        toast->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        toast->setCursor(Qt::PointingHandCursor);
    }
    return toast;
}

void Toast::mousePressEvent(QMouseEvent*) {
    hide();
    deleteLater();
}

void Toast::place() {
    const QWidget* host = parentWidget();
    move((host->width() - width()) / 2, host->height() - height() - 48);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace qf
