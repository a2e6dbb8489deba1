// What the page shows while no document is loaded: New and Open over the drop hint, on a
// background that turns blue at 40 % while files are dragged over the window (the document's
// drag flag).
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace qf {

class MyHomePageState;

class EmptyLayout : public QWidget {
    Q_OBJECT

  public:
    explicit EmptyLayout(const MyHomePageState& document, QWidget* parent = nullptr);

    // Reads the buttons' texts and the hint in the current language.
    void retranslate();

  signals:
    void newRequested();
    void openRequested();
    void addressBookRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const MyHomePageState& document_;
    QPushButton* newButton_;
    QPushButton* openButton_;
    QPushButton* addressBookButton_;
    QLabel* dragHint_;
};

}  // namespace qf
