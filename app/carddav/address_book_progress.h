// The progress of loading an address book (or of saving to it): what is being loaded, how
// many cards of how many, and Cancel, which says so with cancelRequested() and leaves the
// document as it was.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qf {

class AddressBookProgress : public QDialog {
    Q_OBJECT

  public:
    AddressBookProgress(const QString& bookName, QWidget* parent);

    // done of total cards; total 0 while the number is not known yet (a busy bar).
    void setProgress(qsizetype done, qsizetype total);

  signals:
    void cancelRequested();

  protected:
    void reject() override;

  private:
    QLabel* count_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qf
