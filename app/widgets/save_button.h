// The circular blue button with a white save icon that floats in the lower right corner
// of the loaded window. It sinks and darkens while pressed and acts on release.
#pragma once

#include <QAbstractButton>

namespace qf {

class SaveButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int kDiameter = 56;

    explicit SaveButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    // Return and Enter press the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace qf
