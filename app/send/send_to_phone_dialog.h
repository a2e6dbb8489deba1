// Sends cards to a phone: serves their saved text on the local network while the dialog is
// open (at most 10 minutes) and shows a QR code of the link, the link, the number of cards,
// how to scan it, the address of this computer it serves on (a chooser when there are
// several) and a line for every download. Closing the dialog stops the server.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "phone/local_addresses.h"
#include "phone/phone_server.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qf {

class QrCodeView;

class SendToPhoneDialog : public QDialog {
    Q_OBJECT

  public:
    // text: the bytes a phone downloads (what saving the cards writes); cards: how many
    // cards it holds. addresses: where the server may listen, the first one chosen; by
    // default this computer's local addresses (tests hand in 127.0.0.1).
    SendToPhoneDialog(QByteArray text, std::size_t cards, QWidget* parent = nullptr,
                      std::optional<std::vector<net::LocalAddress>> addresses = std::nullopt);
    ~SendToPhoneDialog() override;

    // The link the QR code holds; empty while nothing is served.
    QUrl link() const;
    // Where the server listens; null while nothing is served.
    QHostAddress boundAddress() const;
    // Serves this long from now on (the time limit is 10 minutes).
    void setTimeLimit(std::chrono::milliseconds limit);

    void done(int result) override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void serveOn(int index);
    void retranslate();

    QByteArray text_;
    std::size_t cards_;
    std::vector<net::LocalAddress> addresses_;
    net::PhoneServer* server_ = nullptr;
    std::chrono::milliseconds timeLimit_ = net::PhoneServer::kDefaultTimeLimit;
    QString failure_;        // why the server could not start, or empty
    bool expired_ = false;   // the time limit ended the serving
    QStringList downloads_;  // the peers that downloaded, in order

    QLabel* hint_ = nullptr;
    QrCodeView* code_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* until_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QComboBox* addressChooser_ = nullptr;
    QLabel* downloadsLabel_ = nullptr;
    QPushButton* close_ = nullptr;
    QString untilTime_;
};

}  // namespace qf
