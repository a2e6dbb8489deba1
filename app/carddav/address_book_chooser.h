// The address books found at a server, to pick the one to open: each by its name and address.
// Open (or a double click) takes the selected one; Cancel opens nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <vector>

class QListWidget;

namespace qf {

struct AddressBookEntry {
    QString name;
    QUrl url;
};

class AddressBookChooser : public QDialog {
    Q_OBJECT

  public:
    AddressBookChooser(const std::vector<AddressBookEntry>& books, QWidget* parent);

    // The place of the selected address book in the list given; -1 when there is none.
    int chosen() const;

    QListWidget* list() const { return list_; }

  private:
    QListWidget* list_ = nullptr;
};

}  // namespace qf
