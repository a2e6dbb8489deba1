// The look of the window: the blue primary colour and its shades, the style sheets built from
// them, and the makers of the controls drawn in them. Colours are named here only.
#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QPushButton;
class QWidget;

namespace qf::theme {

// The primary blue, at the given opacity (0 to 1).
inline QColor blue(double opacity = 1.0) {
    QColor c(0x21, 0x96, 0xF3);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}
inline QColor darkBlue() { return QColor(0x15, 0x65, 0xC0); }
inline QColor pressedBlue() { return QColor(0x19, 0x76, 0xD2); }
inline QColor hoverBlue() { return QColor(0x42, 0xA5, 0xF5); }
inline QColor focusBlue() { return QColor(0x0D, 0x47, 0xA1); }

// A colour as a style sheet writes it: rgba(r, g, b, a).
QString css(const QColor& colour);

// The page's style sheet: the title bar, the drag hint, the push buttons ("push" property
// "large" or "small") and the focus frames of the language label and the list.
QString pageStyle();
// A push button in the page's style; Return presses it when it has the focus.
QPushButton* makePushButton(const char* objectName, bool small = false);
// The thin blue line between the contact list and the editor.
QWidget* makeDivider(QWidget* parent);

// The light Fusion style with the blue highlight, for the whole application.
void applyLightTheme(QApplication& app);

}  // namespace qf::theme
