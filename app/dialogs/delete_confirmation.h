// The confirmation asked before ticked cards are deleted: a modal card over the dimmed page
// with a title, the question naming how many cards and the first of them, a hint and the
// buttons Cancel and Delete. A click outside the card, Escape
// or Cancel close it and change nothing; Delete closes it and then emits deleteConfirmed().
#pragma once

#include <QWidget>

#include <cstddef>

class QLabel;
class QPushButton;

namespace qf {

class DeleteConfirmation : public QWidget {
    Q_OBJECT

  public:
    explicit DeleteConfirmation(QWidget* page);

    // Covers the page and shows the texts of the current language, asking about count cards
    // whose first names are names (already joined).
    void open(std::size_t count, const QString& names);
    bool isOpen() const { return isVisible(); }

    QWidget* card() const { return card_; }

  signals:
    void deleteConfirmed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab moves between the two buttons only, while the page below is covered.
    bool focusNextPrevChild(bool next) override;

  private:
    void retranslate();
    void fitPage();

    QWidget* card_;
    QLabel* title_;
    QLabel* question_;
    QLabel* hint_;
    QPushButton* cancel_;
    QPushButton* delete_;
    bool pressedOutside_ = false;
    std::size_t count_ = 0;
    QString names_;
};

}  // namespace qf
