// The colours of the window: the blue primary colour and its transparent shades.
#pragma once

#include <QColor>

class QApplication;

namespace qf::theme {

// The primary blue, at the given opacity (0 to 1).
inline QColor blue(double opacity = 1.0) {
    QColor c(0x21, 0x96, 0xF3);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}
inline QColor darkBlue() { return QColor(0x15, 0x65, 0xC0); }
inline QColor pressedBlue() { return QColor(0x19, 0x76, 0xD2); }

// The light Fusion style with the blue highlight, for the whole application.
void applyLightTheme(QApplication& app);

}  // namespace qf::theme
