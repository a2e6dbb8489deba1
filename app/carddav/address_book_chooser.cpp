/*
 * Builds a modal dialog that lists the address books it is given and reports which one the user
 * picked. Items are added in the order of the books vector, so the row index that chosen() returns
 * is also the index into that vector. The first row starts selected. Open is disabled when the
 * list is empty; with books, Open or a double click accepts.
 */
#include "address_book_chooser.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

namespace qf {

AddressBookChooser::AddressBookChooser(const std::vector<AddressBookEntry>& books, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("addressBookChooser"));
    const S& s = textsOf(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(QString::fromStdString(s.carddav_choose()));
    setModal(true);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("addressBookList"));
    list_->setAccessibleName(windowTitle());
    for (const AddressBookEntry& book : books) {
        // RemoveUserInfo drops any user name or password held in the URL, so neither appears in
        // the item text or its tooltip.
        const QString address = book.url.toDisplayString(QUrl::RemoveUserInfo);
        // A book without a name shows its address alone.
        auto* item = new QListWidgetItem(
            book.name.isEmpty() ? address : book.name + QStringLiteral("\n") + address, list_);
        item->setToolTip(address);
    }
    // With row 0 preselected, pressing Open at once yields 0; an empty list keeps the current row
    // at -1.
    if (list_->count() > 0) list_->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* open =
        buttons->addButton(QString::fromStdString(s.open()), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("addressBookOpenButton"));
    open->setDefault(true);
    open->setEnabled(list_->count() > 0);
    QPushButton* cancel =
        buttons->addButton(QString::fromStdString(s.cancel()), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("addressBookCancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    setMinimumSize(420, 300);
}

// Items are appended in order, so for books {A, B} and B selected this returns 1.
int AddressBookChooser::chosen() const { return list_->currentRow(); }

}  // namespace qf
