// The window's shortcuts that a line edit would otherwise keep for itself where the desktop
// binds them to editing: Ctrl+E (to the end of the line) and Ctrl+D (delete a character). A
// field that lets them through leaves Export and Find duplicates to the window wherever the
// cursor is.
#pragma once

#include <QObject>

class QKeyEvent;

namespace qf {

bool isWindowShortcut(const QKeyEvent& key);
// The keys a card editor's field leaves to the window: undo and redo, which belong to the
// document, and the window's shortcuts.
bool isDocumentOrWindowKey(const QKeyEvent& key);

// Installed on a field, lets the window's shortcuts through to the window.
class WindowKeysThrough : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qf
