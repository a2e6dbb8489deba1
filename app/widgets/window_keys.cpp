/*
 * Tests key events against the window's shortcuts by exact key combination, so Ctrl+Shift+E does
 * not count as Ctrl+E. It also filters a field's shortcut overrides for those keys.
 */
#include "widgets/window_keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace qf {

bool isWindowShortcut(const QKeyEvent& key) {
    const QKeyCombination combination = key.keyCombination();
    return combination == QKeyCombination(Qt::CTRL, Qt::Key_E) ||
           combination == QKeyCombination(Qt::CTRL, Qt::Key_D);
}

bool isDocumentOrWindowKey(const QKeyEvent& key) {
    // Ctrl+Y and Ctrl+Shift+Z are listed beside the platform's standard undo and redo keys, so
    // they count whatever the platform binds.
    return key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
           key.keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
           key.keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
           isWindowShortcut(key);
}

bool WindowKeysThrough::eventFilter(QObject* watched, QEvent* event) {
    // A shortcut override left unaccepted lets the window's shortcut have the key.
    if (event->type() == QEvent::ShortcutOverride &&
        isWindowShortcut(*static_cast<QKeyEvent*>(event))) {
        event->ignore();
        // Returning true keeps the field from seeing the override, so it cannot accept it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qf
