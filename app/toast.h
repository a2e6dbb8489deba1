// A short notice floating at the bottom of a window, removing itself after a while.
#pragma once

#include <QLabel>

namespace qf {

class Toast : public QLabel {
    Q_OBJECT

  public:
    // Shows text over the window of widget for ms milliseconds; with ms 0 until it is
    // clicked.
    static Toast* show(QWidget* over, const QString& text, int ms);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    Toast(const QString& text, QWidget* parent);
    void place();
};

}  // namespace qf
