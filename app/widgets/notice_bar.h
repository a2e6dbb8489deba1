// The strip at the bottom of the page where notices show, in the page's layout: a notice takes
// room of its own there instead of lying over the list, the editor or the save button. The
// strip takes no room while it holds no notice; the rows of the list, laid out from the top,
// stay where they are when it opens.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace qf {

class NoticeBar : public QWidget {
    Q_OBJECT

  public:
    explicit NoticeBar(QWidget* parent = nullptr);

    // Shows notice in the strip, below the ones showing; the strip lets go of it when it is
    // deleted.
    void add(QWidget* notice);

  protected:
    void childEvent(QChildEvent* event) override;

  private:
    QVBoxLayout* layout_;
};

}  // namespace qf
