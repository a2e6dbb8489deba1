#include "widgets/window_keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace qf {

bool isWindowShortcut(const QKeyEvent& key) {
    const QKeyCombination combination = key.keyCombination();
    return combination == QKeyCombination(Qt::CTRL, Qt::Key_E) ||
           combination == QKeyCombination(Qt::CTRL, Qt::Key_D);
}

bool WindowKeysThrough::eventFilter(QObject* watched, QEvent* event) {
    // A shortcut override left unaccepted lets the window's shortcut have the key.
    if (event->type() == QEvent::ShortcutOverride &&
        isWindowShortcut(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qf
