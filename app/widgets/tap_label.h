// A label that runs an action when a mouse press on it ends over it, or when it has the
// keyboard focus and Return, Enter or Space is pressed. A tap does not take the keyboard focus,
// so it leaves the focus where it was; the Tab key reaches the label.
#pragma once

#include <QLabel>

namespace qf {

class TapLabel : public QLabel {
    Q_OBJECT

  public:
    explicit TapLabel(QWidget* parent = nullptr);

  signals:
    void tapped();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool pressed_ = false;
};

}  // namespace qf
