// The bar over the page that says the open file was changed on disk by another program and
// offers Reload (open it again as it is now) and Keep mine (go on with the cards shown). It
// says which button was pressed and hides; the page acts.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace qf {

class DiskChangeBar : public QFrame {
    Q_OBJECT

  public:
    explicit DiskChangeBar(QWidget* parent = nullptr);

    // Shows the bar for the file named fileName.
    void showFor(const QString& fileName);
    // Reads the texts in the current language.
    void retranslate();

  signals:
    void reloadRequested();
    void keepMineRequested();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QString fileName_;
    QLabel* text_;
    QPushButton* reload_;
    QPushButton* keepMine_;
};

}  // namespace qf
