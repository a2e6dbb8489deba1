// A label that runs an action when a mouse press on it ends over it. It takes no keyboard
// focus, so a tap leaves the focus where it was.
#pragma once

#include <QLabel>

#include <functional>

namespace qf {

class TapLabel : public QLabel {
    Q_OBJECT

  public:
    explicit TapLabel(QWidget* parent = nullptr);

    std::function<void()> onTap;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

}  // namespace qf
