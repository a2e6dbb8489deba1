// A short notice at the bottom of a window, removing itself after a while: in the window's
// notice strip (NoticeBar) where it has one, else floating. An error notice stays until the
// user clicks it (it shows a cross for that) or the page dismisses it.
#pragma once

#include <QLabel>

namespace qf {

class Toast : public QLabel {
    Q_OBJECT

  public:
    // Shows text over the window of widget for ms milliseconds; with ms 0 or less, as an
    // error that stays until dismissed.
    static Toast* show(QWidget* over, const QString& text, int ms);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // A floating notice keeps its place at the bottom of parent.
    Toast(const QString& text, bool error, QWidget* parent, bool floating);
    void place();

    bool error_ = false;
};

}  // namespace qf
