// The panel beside the contact list that offers Delete and Cancel while cards are ticked; it
// lies over the editor's edge, so the list never moves. Opening and closing animate its width
// between 0 and 120 over 120 ms; closed, it shows and accepts nothing.
#pragma once

#include <QWidget>

class QPropertyAnimation;

namespace qf {

class SidePanel : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kOpenWidth = 120;
    static constexpr int kAnimationMs = 120;

    // content is laid out at the full open width and clipped while the panel is narrower.
    explicit SidePanel(QWidget* content, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* content_;
    QPropertyAnimation* animation_;
    bool open_ = false;
};

}  // namespace qf
