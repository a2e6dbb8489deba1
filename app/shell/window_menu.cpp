/*
 * Keeps the window's menu and the tooltips of the page's buttons in the current language. add
 * records each action with its text getter, the object names of buttons that do the same thing,
 * whether it needs a document, and an optional key to show. retranslate rewrites every action's
 * text and every recorded tooltip from the current texts. It looks buttons up by object name in
 * the page's window on each run, so a button that does not exist yet is skipped until a later run.
 * setDocumentLoaded switches the actions that need a document.
 */
#include "shell/window_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include "shell/l10n_qt.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The text a button shows, or its accessible name when it shows none (an icon); for another
// control (the language label, which shows the language), the action's text.
QString nameOf(const QWidget* widget, const QString& actionText) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button) return actionText;
    return button->text().isEmpty() ? button->accessibleName() : button->text();
}

}  // namespace

WindowMenu::WindowMenu(QToolButton* button, QWidget* page)
    : QObject(page), button_(button), page_(page), menu_(new QMenu(page)) {
    menu_->setObjectName(QStringLiteral("windowMenu"));
    button_->setMenu(menu_);
    button_->setPopupMode(QToolButton::InstantPopup);
}

void WindowMenu::add(QAction* action, Text text, const QStringList& buttons, bool needsDocument,
                     const QKeySequence* shownKey) {
    // The key is turned into its native text once, here, and kept for every retranslate.
    entries_.push_back({action, text, buttons, needsDocument,
                        shownKey ? shownKey->toString(QKeySequence::NativeText) : QString()});
    menu_->addAction(action);
}

void WindowMenu::addSeparator() { menu_->addSeparator(); }

void WindowMenu::addTooltip(const QString& objectName, Text text) {
    tooltips_.emplace_back(objectName, text);
}

void WindowMenu::retranslate() {
    const S& s = textsOf(page_);
    const QString menu = qs(s.menu());
    button_->setToolTip(menu);
    button_->setAccessibleName(menu);
    for (const Entry& entry : entries_) {
        const QString text = qs((s.*entry.text)());
        // A key handled elsewhere shows after a tab, where the menu puts keys.
        entry.action->setText(entry.shownKey.isEmpty() ? text
                                                       : text + QLatin1Char('\t') + entry.shownKey);
        // The tooltip names the shown key or, when there is none, the action's own shortcut; with
        // neither, the tooltip is only the label.
        const QString key = entry.shownKey.isEmpty()
                                ? entry.action->shortcut().toString(QKeySequence::NativeText)
                                : entry.shownKey;
        for (const QString& name : entry.buttons) {
            auto* widget = page_->window()->findChild<QWidget*>(name);
            if (!widget) continue;
            // An icon button gives its accessible name, and the language label, which is no
            // button, gives the action's text.
            const QString label = nameOf(widget, text);
            widget->setToolTip(
                key.isEmpty() ? label : qs(s.tooltip_key(label.toStdString(), key.toStdString())));
        }
    }
    // Tooltips added with addTooltip get their text alone, with no key.
    for (const auto& [name, text] : tooltips_) {
        if (auto* widget = page_->window()->findChild<QWidget*>(name))
            widget->setToolTip(qs((s.*text)()));
    }
}

void WindowMenu::setDocumentLoaded(bool loaded) {
    // Actions added without needsDocument stay enabled whatever is loaded.
    for (const Entry& entry : entries_)
        if (entry.needsDocument) entry.action->setEnabled(loaded);
}

}  // namespace qf
