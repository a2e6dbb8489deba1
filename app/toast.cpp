/*
 * Makes a label that is a child of the top-level window, sizes it and places it near the bottom.
 * It deletes itself on a timer or when clicked. An event filter on the window places it again
 * after every resize.
 */
#include "toast.h"

#include <QEvent>
#include <QTimer>

namespace qf {

Toast::Toast(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(text);
    // Clicks pass through to the widgets underneath. show turns mouse input back on only for a
    // notice that stays.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(
        QStringLiteral("QLabel#toast { background: rgba(50, 50, 50, 230); color: white;"
                       " border-radius: 16px; padding: 10px 22px; font-size: 15px; }"));
    parent->installEventFilter(this);
}

Toast* Toast::show(QWidget* over, const QString& text, int ms) {
    QWidget* host = over->window();
    auto* toast = new Toast(text, host);
    toast->adjustSize();
    // A long text wraps within the window, clear of the save button in its corner.
    const int widest = qMax(240, host->width() - 220);
    if (toast->width() > widest) {
        toast->setWordWrap(true);
        toast->setFixedWidth(widest);
        toast->setFixedHeight(toast->heightForWidth(widest));
    }
    toast->place();
    // The class name is needed because the static show hides QWidget::show.
    toast->QLabel::show();
    toast->raise();
    if (ms > 0) {
        // The toast is the timer's context, so a toast deleted earlier cancels the call. An ms of
        // zero or less leaves the toast until it is clicked.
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
    // Centred across, with 48 pixels between its bottom and the window's bottom.
    move((host->width() - width()) / 2, host->height() - height() - 48);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace qf
