/*
 * Builds the login dialog for a CardDAV server and reads back what was typed. The server and user
 * fields start from the remembered login, and the password from the separate argument. login()
 * returns the server and user trimmed, together with the Remember tick; password() returns the
 * password untrimmed. askAgain() and keepAddress() adjust the dialog after it is built, showing
 * why a login is being asked again or fixing the server address.
 */
#include "address_book_login.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "shell/l10n_qt.h"

namespace qf {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AddressBookLoginDialog::AddressBookLoginDialog(const AddressBookLogin& remembered,
                                               const QString& password, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("addressBookLogin"));
    // The texts come from the parent when one is given, and otherwise from the dialog itself.
    const S& s = textsOf(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(qs(s.carddav_open()));
    setModal(true);

    server_ = new QLineEdit(remembered.server, this);
    server_->setObjectName(QStringLiteral("carddavServer"));
    server_->setPlaceholderText(QStringLiteral("https://"));
    server_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    user_ = new QLineEdit(remembered.user, this);
    user_->setObjectName(QStringLiteral("carddavUser"));
    password_ = new QLineEdit(password, this);
    password_->setObjectName(QStringLiteral("carddavPassword"));
    password_->setEchoMode(QLineEdit::Password);
    // These hints ask input methods to treat the password as hidden, with no suggestions and no
    // automatic capital letters.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                   Qt::ImhNoAutoUppercase);
    remember_ = new QCheckBox(qs(s.carddav_remember()), this);
    remember_->setObjectName(QStringLiteral("carddavRemember"));
    remember_->setChecked(remembered.remember);

    hint_ = new QLabel(qs(s.carddav_open_hint()), this);
    hint_->setObjectName(QStringLiteral("carddavOpenHint"));
    hint_->setWordWrap(true);

    // Why the login is asked again: hidden until the server refused one.
    problemRow_ = new QWidget(this);
    problemRow_->setObjectName(QStringLiteral("carddavLoginProblemRow"));
    auto* sign = new QLabel(problemRow_);
    // The warning sign is sized by the style's small-icon metric, so it stays small beside the
    // wrapped problem text.
    const int signSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    sign->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this)
                        .pixmap(signSize, signSize));
    sign->setAlignment(Qt::AlignTop);
    problem_ = new QLabel(problemRow_);
    problem_->setObjectName(QStringLiteral("carddavLoginProblem"));
    problem_->setWordWrap(true);
    // Plain text makes a problem message show literally, even when it contains markup characters.
    problem_->setTextFormat(Qt::PlainText);
    auto* problemLayout = new QHBoxLayout(problemRow_);
    problemLayout->setContentsMargins(0, 0, 0, 0);
    problemLayout->addWidget(sign);
    problemLayout->addWidget(problem_, 1);
    problemRow_->hide();

    auto* form = new QFormLayout;
    form->addRow(qs(s.carddav_server()), server_);
    // The empty labels place the hint and the Remember tick in the field column, under the fields
    // they belong to.
    form->addRow(QString(), hint_);
    form->addRow(qs(s.carddav_user()), user_);
    form->addRow(qs(s.carddav_password()), password_);
    form->addRow(QString(), remember_);

    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(qs(s.open()), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("carddavOpenButton"));
    open_->setDefault(true);
    QPushButton* cancel = buttons->addButton(qs(s.cancel()), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("carddavCancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Open stays disabled while the server field holds only whitespace: "  " leaves it off, while
    // " a" turns it on. The lambda is also called once here, so it covers a prefilled server as
    // well.
    const auto enableOpen = [this] { open_->setEnabled(!server_->text().trimmed().isEmpty()); };
    connect(server_, &QLineEdit::textChanged, this, enableOpen);
    enableOpen();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(problemRow_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The first empty field takes the typing.
    QLineEdit* first = server_->text().isEmpty() ? server_
                       : user_->text().isEmpty() ? user_
                                                 : password_;
    first->setFocus();
    setMinimumWidth(420);
}

AddressBookLogin AddressBookLoginDialog::login() const {
    return {server_->text().trimmed(), user_->text().trimmed(), remember_->isChecked()};
}

QString AddressBookLoginDialog::password() const { return password_->text(); }

// The server and user are kept, and the password is cleared so that a new one must be typed.
void AddressBookLoginDialog::askAgain(const QString& problem) {
    problem_->setText(problem);
    problemRow_->show();
    password_->clear();
    password_->setFocus();
}

void AddressBookLoginDialog::keepAddress(const QString& acceptText) {
    // Read-only rather than disabled, so the address can still be selected and copied.
    server_->setReadOnly(true);
    // What to type there no longer matters.
    hint_->hide();
    open_->setText(acceptText);
}

}  // namespace qf
