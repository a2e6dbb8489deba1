/*
 * Shows a short notice label at the bottom of a window. The notice goes into the window's
 * NoticeBar when it has one. Otherwise it floats over the window, where an event filter on the
 * window keeps it centred at the bottom. A positive duration schedules deletion; zero or less
 * makes an error notice that wraps, shows a cross and deletes itself on a left click.
 */
#include "dialogs/toast.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>

#include "widgets/notice_bar.h"

namespace qf {
namespace {

constexpr int kBottomMargin = 48;
constexpr int kSideMargin = 40;
constexpr int kPadding = 22;  // left and right, as the style sheet says

}  // namespace

Toast::Toast(const QString& text, bool error, QWidget* parent, bool floating)
    : QLabel(parent), error_(error) {
    setObjectName(QStringLiteral("toast"));
    setProperty("error", error);
    setAccessibleName(text);
    if (error) {
        // The cross says that a click takes the notice away.
        setText(text + QStringLiteral("   \u2715"));
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
    } else {
        setText(text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setStyleSheet(
        QStringLiteral("QLabel#toast { background: rgba(50, 50, 50, 230); color: white;"
                       " border-radius: 16px; padding: 10px 22px; font-size: 15px; }"
                       "QLabel#toast[error=\"true\"] { background: rgba(183, 28, 28, 240); }"));
    // Only a floating notice watches its parent's resizes.
    if (floating) parent->installEventFilter(this);
}

Toast* Toast::show(QWidget* over, const QString& text, int ms) {
    // The notice is placed over the top-level window, not over the widget given.
    QWidget* host = over->window();
    // A window with a strip for notices shows them there, where they cover nothing.
    if (auto* bar = host->findChild<NoticeBar*>()) {
        // Inside the bar the notice is not floating, so it installs no filter and the bar lays it
        // out.
        auto* toast = new Toast(text, ms <= 0, bar, false);
        bar->add(toast);
        toast->QLabel::show();
        if (ms > 0) QTimer::singleShot(ms, toast, &QObject::deleteLater);
        return toast;
    }
    auto* toast = new Toast(text, ms <= 0, host, true);
    if (toast->error_) {
        // One line when it fits the window, wrapped at the window's width otherwise.
        toast->ensurePolished();
        const int natural =
            toast->fontMetrics().horizontalAdvance(toast->text()) + 2 * kPadding + 8;
        // Capped at the window width less both side margins, but at least 200: in a 600-pixel
        // window a 700-pixel text gets 520 and wraps.
        const int width = std::min(natural, std::max(200, host->width() - 2 * kSideMargin));
        toast->resize(width, toast->heightForWidth(width));
    } else {
        toast->adjustSize();
    }
    // Positioned before it is shown, using the size just set.
    toast->place();
    toast->QLabel::show();
    toast->raise();
    if (ms > 0) QTimer::singleShot(ms, toast, &QObject::deleteLater);
    return toast;
}

void Toast::place() {
    const QWidget* host = parentWidget();
    // Centred horizontally, kBottomMargin above the window's bottom edge.
    move((host->width() - width()) / 2, host->height() - height() - kBottomMargin);
}

void Toast::mousePressEvent(QMouseEvent* event) {
    if (error_ && event->button() == Qt::LeftButton) {
        // Hidden at once but deleted later, because the event is still being delivered to this
        // object.
        hide();
        deleteLater();
        return;
    }
    QLabel::mousePressEvent(event);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    // Re-centred on every resize of the window; the event still goes on to the base filter.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace qf
