/*
 * Sets the Fusion style and one application palette that starts from a default QPalette, so any
 * role not set here keeps Qt's default.
 */
#include "theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace qf::theme {

void applyLightTheme(QApplication& app) {
    // Fusion draws its widgets from the palette on every platform, so the colours below take
    // effect everywhere.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
    // Selections and links use the full-opacity primary blue, and selected text is white.
    p.setColor(QPalette::Highlight, blue());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, blue());
    // The earlier calls set each role for every colour group. These three come after them so that
    // only the Disabled group gets the lighter text.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    app.setPalette(p);
}

}  // namespace qf::theme
