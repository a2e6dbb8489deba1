// The window's menu behind the menu button of the title bar, as GNOME and KDE applications
// without a menu bar have it: every action of the window with its key, so the keys can be
// found. It also gives every button of the page a tooltip that names the button's action and
// key ("Export (Ctrl+E)"). Texts follow the interface's language.
#pragma once

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace qf {

class S;

class WindowMenu : public QObject {
    Q_OBJECT

  public:
    using Text = std::string (S::*)() const;

    // The menu opens from button; the buttons named later are found in page.
    WindowMenu(QToolButton* button, QWidget* page);

    // Adds action to the menu under the text; shownKey, when given, is the key the menu shows
    // for an action whose key is handled elsewhere. The widgets named in buttons (object
    // names) get the action's key in their tooltips; with needsDocument the action is off
    // while no document is open.
    void add(QAction* action, Text text, const QStringList& buttons = {},
             bool needsDocument = false, const QKeySequence* shownKey = nullptr);
    void addSeparator();
    // A tooltip without a key, for a control that has none.
    void addTooltip(const QString& objectName, Text text);

    QMenu* menu() const { return menu_; }

    // Reads the texts in the current language.
    void retranslate();
    // Turns the actions that need a document on or off.
    void setDocumentLoaded(bool loaded);

  private:
    struct Entry {
        QAction* action;
        Text text;
        QStringList buttons;
        bool needsDocument;
        QString shownKey;
    };

    QToolButton* button_;
    QWidget* page_;
    QMenu* menu_;
    std::vector<Entry> entries_;
    std::vector<std::pair<QString, Text>> tooltips_;
};

}  // namespace qf
