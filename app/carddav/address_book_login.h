// The first question of "Open address book…": the server's address (or an address book's),
// the user name and the password, and whether to remember the password in the desktop's
// secret store. Open stays disabled until there is an address.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qf {

struct AddressBookLogin {
    QString server;
    QString user;
    bool remember = false;
};

class AddressBookLoginDialog : public QDialog {
    Q_OBJECT

  public:
    // Starts with what the settings remember (server, user, the Remember tick) and the
    // password from the secret store, when there is one.
    AddressBookLoginDialog(const AddressBookLogin& remembered, const QString& password,
                           QWidget* parent);

    AddressBookLogin login() const;
    QString password() const;

    // The server refused the login given before: says why above the fields, and takes the
    // password again (emptied, with the typing), keeping the address and the user name.
    void askAgain(const QString& problem);
    // For the book already open: the address is shown but not changed, and the button that
    // sends the login says acceptText.
    void keepAddress(const QString& acceptText);

  private:
    QLineEdit* server_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QWidget* problemRow_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* open_ = nullptr;
    QLabel* hint_ = nullptr;
};

}  // namespace qf
