// The question asked when the text encoding of a file could not be recognised: a small
// dialog listing the likely encodings, each with the first names of the file's cards read in
// it, so that the user picks the one whose names read correctly. Open takes the selected
// encoding; Cancel, Escape or closing the dialog open nothing.
#pragma once

#include <QDialog>

#include <vector>

#include "shell/platform.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qf {

class EncodingQuestion : public QDialog {
    Q_OBJECT

  public:
    EncodingQuestion(const QString& fileName, const std::vector<EncodingOption>& options,
                     QWidget* parent);

    // The encoding of the selected row (the first one until the user picks another).
    QString chosenEncoding() const;

    QListWidget* list() const { return list_; }

  private:
    void paintRows();

    QLabel* hint_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace qf
