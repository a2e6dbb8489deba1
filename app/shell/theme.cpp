/*
 * Builds the page's look from the colour functions of theme.h. css turns a QColor into the rgba
 * text a style sheet reads, and pageStyle fills that text into one sheet whose selectors match
 * object names and the "push" property. makePushButton and makeDivider make controls that those
 * selectors and colours reach. applyLightTheme sets the Fusion style and a palette for the whole
 * application; pageStyle only returns its sheet and applies nothing itself.
 */
#include "shell/theme.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>

namespace qf::theme {

// The alpha is written as QColor::alpha, an integer from 0 to 255, not as a fraction; Qt::white at
// alpha 60 gives "rgba(255, 255, 255, 60)".
QString css(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// The one arg call at the end fills %1 to %6 in order: blue, darkBlue, hoverBlue, focusBlue, the
// translucent white, pressedBlue. A placeholder used twice, such as %1, gets the same colour each
// time, so a new colour needs %7 and a seventh argument. The pressed rule drops the 4px bottom
// border and adds a 4px top margin, so the button keeps its outer size while its face moves down.
QString pageStyle() {
    QColor translucentWhite(Qt::white);
    translucentWhite.setAlpha(60);
    return QStringLiteral(
               "QWidget#titleBar { background: %1; }"
               "QLabel#titleLabel { color: white; font-size: 20px; font-weight: 500; }"
               "QLabel#languageLabel { color: white; font-size: 16px; padding: 0 20px; }"
               "QToolButton#menuButton { color: white; font-size: 22px; border: none;"
               " padding: 4px 10px; border-radius: 4px; }"
               "QToolButton#menuButton:hover, QToolButton#menuButton:focus { background: %5; }"
               "QToolButton#menuButton::menu-indicator { image: none; width: 0; }"
               "QLabel#dragHint { color: %1; font-size: 25px; }"
               "QPushButton[push] { color: white; background: %1; border: none; "
               "border-radius: 4px; border-bottom: 4px solid %2; }"
               "QPushButton[push]:hover { background: %3; }"
               "QPushButton[push]:focus { border: 2px solid %4; border-bottom: 4px solid %4; }"
               "QLabel#languageLabel:focus { background: %5; }"
               "QListView#cardList:focus { border: 2px solid %2; }"
               "QPushButton[push]:pressed { background: %6; border-bottom-width: 0px;"
               " margin-top: 4px; }"
               "QPushButton[push=\"large\"] { padding: 10px 32px; font-size: 18px; min-width: "
               "100px; }"
               "QPushButton[push=\"small\"] { padding: 6px 14px; font-size: 15px; }")
        .arg(css(blue()), css(darkBlue()), css(hoverBlue()), css(focusBlue()),
             css(translucentWhite), css(pressedBlue()));
}

QPushButton* makePushButton(const char* objectName, bool small) {
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(objectName));
    // The [push], [push="large"] and [push="small"] selectors of pageStyle match this property, so
    // a QPushButton made without it gets none of that look.
    button->setProperty("push", small ? "small" : "large");
    button->setCursor(Qt::PointingHandCursor);
    // Return presses the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QWidget* makeDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    // A plain QWidget paints the background from its style sheet only with this attribute; without
    // it the line would not show.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(css(blue(0.7))));
    line->setFixedWidth(1);
    return line;
}

void applyLightTheme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Roles not set below keep the colours of the default palette this starts from.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xFA, 0xFA, 0xFA));
    p.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::Text, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    p.setColor(QPalette::ButtonText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::PlaceholderText, QColor(0x75, 0x75, 0x75));
    p.setColor(QPalette::Highlight, blue());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, blue());
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    app.setPalette(p);
}

}  // namespace qf::theme
