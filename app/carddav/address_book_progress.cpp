/*
 * Shows a modal dialog with the book's name as title, a progress bar, a "done of total" count and
 * a Cancel button. setProgress switches between a busy bar and a counted one. Every way of closing
 * the dialog without accepting goes through reject, which emits cancelRequested before the dialog
 * closes, so the owner hears of each cancel in the same way.
 */
#include "address_book_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

namespace qf {

AddressBookProgress::AddressBookProgress(const QString& bookName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("addressBookProgress"));
    // The texts are looked up through the parent when one is given, otherwise through the dialog
    // itself.
    const S& s = textsOf(parent ? static_cast<QObject*>(parent) : this);
    const QString loading = QString::fromStdString(s.carddav_loading(bookName.toStdString()));
    setWindowTitle(loading);
    setModal(true);

    auto* title = new QLabel(loading, this);
    title->setObjectName(QStringLiteral("carddavLoading"));
    title->setWordWrap(true);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("carddavProgressCount"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("carddavProgressBar"));
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(QString::fromStdString(s.cancel()), this);
    cancel_->setObjectName(QStringLiteral("carddavProgressCancel"));
    connect(cancel_, &QPushButton::clicked, this, &AddressBookProgress::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(bar_);
    layout->addWidget(count_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    setMinimumWidth(380);
    // It starts as a busy bar with an empty count until the first real numbers arrive.
    setProgress(0, 0);
}

void AddressBookProgress::setProgress(qsizetype done, qsizetype total) {
    const S& s = textsOf(this);
    // A range of 0 to 0 makes QProgressBar show a busy indicator. For example, setProgress(3, 10)
    // gives range 0..10, value 3 and the count text, while setProgress(0, 0) gives the busy bar
    // and an empty count.
    bar_->setRange(0, total > 0 ? static_cast<int>(total) : 0);
    bar_->setValue(static_cast<int>(done));
    count_->setText(total > 0
                        ? QString::fromStdString(s.carddav_progress(
                              static_cast<std::size_t>(done), static_cast<std::size_t>(total)))
                        : QString());
}

// Escape and the window's close button cancel as the button does.
void AddressBookProgress::reject() {
    // The signal is emitted before QDialog::reject hides the dialog, so listeners learn of the
    // cancel first.
    emit cancelRequested();
    QDialog::reject();
}

}  // namespace qf
