/*
 * Installs itself as an event filter on the whole application and takes drag events aimed at the
 * area or any of its descendants whenever the drag carries URLs. dragging_ follows enter, leave
 * and drop, so draggingChanged reports each change of state. A drop turns each URL into a local
 * path and emits the list.
 */
#include "files/drop_filter.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace qf {

DropFilter::DropFilter(QWidget* area, QObject* parent) : QObject(parent), area_(area) {
    area_->setAcceptDrops(true);
    // Filtering the whole application rather than the area also catches drags aimed at child
    // widgets that accept drops themselves.
    QCoreApplication::instance()->installEventFilter(this);
}

DropFilter::~DropFilter() {
    // The instance is checked because the filter may outlive the application object.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool DropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Events for widgets outside the area fall through to the default filter and reach
            // their target unchanged.
            if (widget && (widget == area_ || area_->isAncestorOf(widget)))
                return handleDrag(event);
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

bool DropFilter::handleDrag(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // Returning false for drags without URLs lets the target widget handle them as usual,
            // for example text dragged into a field.
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            dragging_ = true;
            emit draggingChanged(true);
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasUrls()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            // A leave that follows a drag this filter never took is passed on.
            if (!dragging_) return false;
            dragging_ = false;
            emit draggingChanged(false);
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasUrls()) return false;
            drop->acceptProposedAction();
            dragging_ = false;
            emit draggingChanged(false);
            QStringList files;
            // A URL that is not a file gives an empty string here and stays in the list.
            for (const QUrl& url : drop->mimeData()->urls()) files << url.toLocalFile();
            emit filesDropped(files);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace qf
