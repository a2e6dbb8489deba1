/*
 * Shows a modal dialog that serves the given text through a net::PhoneServer on one chosen local
 * address and shows the link both as a QR code and as selectable text. The constructor builds the
 * widgets, then serveOn starts a server for the first address. Choosing another address in the
 * combo box replaces the server, and with it the link. Server signals feed downloads_ and
 * expired_, and every change ends in retranslate, which derives all texts and visibility from that
 * state. Closing or destroying the dialog stops the server.
 */
#include "send_to_phone_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "phone/qr_code.h"
#include "qr_code_view.h"
#include "shell/l10n_qt.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The time of day `from now` on, in the system's short form without seconds.
QString timeAfter(std::chrono::milliseconds fromNow) {
    // Example: from the short format "HH:mm:ss" the seconds are removed to give "HH:mm", so 10
    // minutes after 14:05 reads "14:15".
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    return locale.toString(QTime::currentTime().addMSecs(fromNow.count()), format);
}

// A centred, word-wrapping label with the given object name; the layout it is added to gives it
// its parent.
QLabel* wrappedLabel(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

SendToPhoneDialog::SendToPhoneDialog(QByteArray text, std::size_t cards, QWidget* parent,
                                     std::optional<std::vector<net::LocalAddress>> addresses)
    : QDialog(parent),
      text_(std::move(text)),
      cards_(cards),
      addresses_(addresses ? std::move(*addresses) : net::localAddresses()) {
    setObjectName(QStringLiteral("sendToPhoneDialog"));
    setModal(true);

    hint_ = wrappedLabel("sendHint");
    QFont bold = hint_->font();
    bold.setBold(true);
    hint_->setFont(bold);

    code_ = new QrCodeView;
    code_->setObjectName(QStringLiteral("sendCode"));

    link_ = wrappedLabel("sendLink");
    // On one line, whole, as it is typed into a phone's browser.
    link_->setWordWrap(false);
    link_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    link_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    link_->setTextFormat(Qt::PlainText);

    count_ = wrappedLabel("sendCount");
    until_ = wrappedLabel("sendUntil");
    status_ = wrappedLabel("sendStatus");
    status_->setFont(bold);
    downloadsLabel_ = wrappedLabel("sendDownloads");
    downloadsLabel_->setTextFormat(Qt::PlainText);

    addressLabel_ = new QLabel;
    addressChooser_ = new QComboBox;
    addressChooser_->setObjectName(QStringLiteral("sendAddress"));
    // Each entry reads as the IP alone or as "IP (interface)"; the combo box index matches the
    // index into addresses_, which serveOn relies on.
    for (const net::LocalAddress& address : addresses_) {
        const QString ip = address.address.toString();
        addressChooser_->addItem(address.interfaceName.isEmpty()
                                     ? ip
                                     : QStringLiteral("%1 (%2)").arg(ip, address.interfaceName));
    }
    addressLabel_->setBuddy(addressChooser_);
    auto* addressRow = new QHBoxLayout;
    addressRow->addStretch();
    addressRow->addWidget(addressLabel_);
    addressRow->addWidget(addressChooser_);
    addressRow->addStretch();

    close_ = new QPushButton;
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(status_);
    layout->addWidget(hint_);
    // The code takes nearly all the room the dialog is given; without it (no network, the
    // time is up) the lines stay together above the button.
    layout->addWidget(code_, 100);
    layout->addWidget(link_);
    layout->addWidget(count_);
    layout->addWidget(until_);
    layout->addLayout(addressRow);
    layout->addWidget(downloadsLabel_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Connected before the first serveOn, so later choices restart serving. The first address is
    // served directly, and -1 when there are none makes serveOn start nothing and only show the
    // no-network status.
    connect(addressChooser_, &QComboBox::currentIndexChanged, this, &SendToPhoneDialog::serveOn);
    serveOn(addresses_.empty() ? -1 : 0);
    close_->setFocus();
}

SendToPhoneDialog::~SendToPhoneDialog() {
    // The server is a child of the dialog, but it is stopped explicitly before the children are
    // destroyed.
    if (server_) server_->stop();
}

QUrl SendToPhoneDialog::link() const { return server_ ? server_->url() : QUrl(); }

QHostAddress SendToPhoneDialog::boundAddress() const {
    return server_ ? server_->address() : QHostAddress();
}

// Only a running server takes the new limit and resets the shown end time; otherwise the limit is
// kept for the next serveOn.
void SendToPhoneDialog::setTimeLimit(std::chrono::milliseconds limit) {
    timeLimit_ = limit;
    if (server_ && server_->isServing()) {
        server_->setTimeLimit(limit);
        untilTime_ = timeAfter(limit);
        retranslate();
    }
}

void SendToPhoneDialog::done(int result) {
    // Nothing is served once the dialog is gone from the screen.
    if (server_) server_->stop();
    QDialog::done(result);
}

// Serves on the chosen address with a new link; the old link stops working.
void SendToPhoneDialog::serveOn(int index) {
    // Signals are blocked first so that stopping the old server cannot mark the new serving
    // expired or add a download; deleteLater defers its destruction to the event loop.
    if (server_) {
        server_->blockSignals(true);
        server_->stop();
        server_->deleteLater();
        server_ = nullptr;
    }
    // Errors and expiry belong to the previous server and are cleared before the new one starts.
    failure_.clear();
    expired_ = false;
    // An index of -1, which the combo box also reports when it has no current item, serves
    // nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < addresses_.size()) {
        server_ = new net::PhoneServer(text_, this);
        server_->setTimeLimit(timeLimit_);
        connect(server_, &net::PhoneServer::downloaded, this, [this](const QHostAddress& peer) {
            downloads_ << peer.toString();
            retranslate();
        });
        connect(server_, &net::PhoneServer::stopped, this,
                [this](net::PhoneServer::StopReason reason) {
                    // Only the time limit marks the dialog expired; other stop reasons leave the
                    // status as it is.
                    if (reason != net::PhoneServer::StopReason::timeLimit) return;
                    expired_ = true;
                    retranslate();
                });
        QString error;
        // On failure the reason written to error becomes failure_, which retranslate shows as the
        // status line.
        if (server_->start(addresses_[index].address, 0, &error)) {
            const std::optional<net::QrMatrix> code =
                net::encodeQr(server_->url().toString(QUrl::FullyEncoded).toStdString());
            // If the link cannot be encoded, an empty matrix is shown instead of the previous
            // code.
            code_->setMatrix(code.value_or(net::QrMatrix{}));
            untilTime_ = timeAfter(timeLimit_);
        } else {
            failure_ = error;
        }
    }
    retranslate();
}

void SendToPhoneDialog::retranslate() {
    const S& s = textsOf(this);
    setWindowTitle(qs(s.send_to_phone()));
    // The hint, code, link and end time appear only while a server is running.
    const bool serving = server_ && server_->isServing();

    hint_->setText(qs(s.send_hint()));
    hint_->setVisible(serving);
    code_->setVisible(serving);
    code_->setAccessibleName(qs(s.send_hint()));
    link_->setText(serving ? link().toString(QUrl::FullyEncoded) : QString());
    link_->setVisible(serving);
    code_->setAccessibleDescription(link_->text());
    count_->setText(qs(s.send_count(cards_)));
    until_->setText(qs(s.send_until(untilTime_.toStdString())));
    until_->setVisible(serving);

    QString status;
    // The status line shows at most one message, in this order of priority: no addresses, a start
    // failure, then expiry. With none of them it is empty and hidden.
    if (addresses_.empty()) {
        status = qs(s.send_no_network());
    } else if (!failure_.isEmpty()) {
        status = qs(s.send_failed(failure_.toStdString()));
    } else if (expired_) {
        status = qs(s.send_expired());
    }
    status_->setText(status);
    status_->setVisible(!status.isEmpty());

    addressLabel_->setText(qs(s.send_address()));
    addressLabel_->setVisible(!addresses_.empty());
    addressChooser_->setVisible(!addresses_.empty());
    addressChooser_->setAccessibleName(addressLabel_->text());

    QStringList lines;
    for (const QString& peer : downloads_) lines << qs(s.send_downloaded(peer.toStdString()));
    downloadsLabel_->setText(lines.join(QLatin1Char('\n')));
    downloadsLabel_->setVisible(!lines.isEmpty());

    close_->setText(qs(s.close()));
    close_->setAccessibleName(close_->text());
    for (QLabel* label : {hint_, link_, count_, until_, status_, downloadsLabel_})
        label->setAccessibleName(label->text());
}

void SendToPhoneDialog::changeEvent(QEvent* event) {
    // maybeTextsOf guards against a language change arriving before any locale is installed, when
    // textsOf would abort.
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) retranslate();
    QDialog::changeEvent(event);
}

}  // namespace qf
