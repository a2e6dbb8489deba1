// A short-lived HTTP server that hands one vCard text to a phone on the local network.
//
// It answers one path only, /TOKEN/contacts.vcf, where TOKEN is 128 random bits from the
// system's generator written in hex: GET gives the text as a vCard file, HEAD its headers,
// any other method 405, any other path 404 (so nothing is listed). It listens on the one
// address it is given, never on all interfaces, and stops on demand or when its time limit
// (10 minutes unless set otherwise) runs out; a stopped server accepts nothing and drops
// the connections it had.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QHttpServerRequest;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace qf::net {

class PhoneServer : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::minutes(10);

    enum class StopReason { requested, timeLimit };
    Q_ENUM(StopReason)

    // body: the bytes GET serves, as they are.
    explicit PhoneServer(QByteArray body, QObject* parent = nullptr);
    ~PhoneServer() override;

    // How long the server serves after start; a serving server serves this long from now.
    void setTimeLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds timeLimit() const { return timeLimit_; }

    // Listens on address and port (0: one the system picks). Refuses an address that stands
    // for all interfaces (0.0.0.0, ::), a broadcast or a multicast address. False, with the
    // reason in error (when given), when it cannot listen.
    bool start(const QHostAddress& address, quint16 port = 0, QString* error = nullptr);
    // Stops listening and drops every connection; stopped is emitted once per start.
    void stop();

    bool isServing() const { return serving_; }
    // Where the server listens, as the listening socket reports it (null when stopped).
    QHostAddress address() const;
    quint16 port() const;
    // The 32 hex digits of the token.
    const QString& token() const { return token_; }
    // http://ADDRESS:PORT/TOKEN/contacts.vcf (empty when stopped).
    QUrl url() const;
    const QByteArray& body() const { return body_; }

  signals:
    // A GET's whole response has been handed to the system for the peer.
    void downloaded(const QHostAddress& peer);
    void stopped(qf::net::PhoneServer::StopReason reason);

  private:
    class Http;
    friend class Http;

    void answer(const QHttpServerRequest& request, QTcpSocket* socket);
    void stopFor(StopReason reason);

    QByteArray body_;
    QString token_;
    QByteArray path_;
    std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
    bool serving_ = false;
    QTcpServer* listener_ = nullptr;
    Http* http_ = nullptr;
    QTimer* timer_ = nullptr;
};

// True for an address that would make a server listen on every interface.
bool isAllInterfaces(const QHostAddress& address);

}  // namespace qf::net
