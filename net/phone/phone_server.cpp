#include "phone_server.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <utility>
#include <vector>

namespace qf::net {
namespace {

constexpr char kFileName[] = "contacts.vcf";

// 128 bits from the system's generator (getrandom, or the platform's equivalent).
QString newToken() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toHex());
}

// Compares the whole of both texts whatever their first difference, so that the time an
// answer takes tells nothing about how much of a guessed token was right.
bool sameText(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

using Status = QHttpServerResponder::StatusCode;

}  // namespace

bool isAllInterfaces(const QHostAddress& address) {
    return address.isEqual(QHostAddress(QHostAddress::Any)) ||
           address.isEqual(QHostAddress(QHostAddress::AnyIPv4)) ||
           address.isEqual(QHostAddress(QHostAddress::AnyIPv6));
}

// Qt's HTTP layer parses the requests; every one of them comes to PhoneServer::answer.
class PhoneServer::Http : public QAbstractHttpServer {
  public:
    Http(PhoneServer* owner) : QAbstractHttpServer(owner), owner_(owner) {}

    static QHttpServerResponder responderFor(const QHttpServerRequest& request,
                                             QTcpSocket* socket) {
        return makeResponder(request, socket);
    }

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        owner_->answer(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

  private:
    PhoneServer* owner_;
};

PhoneServer::PhoneServer(QByteArray body, QObject* parent)
    : QObject(parent),
      body_(std::move(body)),
      token_(newToken()),
      path_(QByteArray("/") + token_.toLatin1() + "/" + kFileName) {}

PhoneServer::~PhoneServer() {
    // Connections end here without a signal to a half-destroyed object.
    blockSignals(true);
    stopFor(StopReason::requested);
}

void PhoneServer::setTimeLimit(std::chrono::milliseconds limit) {
    timeLimit_ = limit;
    if (timer_) timer_->start(timeLimit_);
}

bool PhoneServer::start(const QHostAddress& address, quint16 port, QString* error) {
    stop();
    auto refuse = [error](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (address.isNull()) return refuse(QStringLiteral("no address to listen on"));
    if (isAllInterfaces(address)) {
        return refuse(QStringLiteral("%1 stands for every interface; name one address")
                          .arg(address.toString()));
    }
    if (address.isBroadcast() || address.isMulticast()) {
        return refuse(
            QStringLiteral("%1 is not an address of this computer").arg(address.toString()));
    }

    auto listener = std::make_unique<QTcpServer>(this);
    if (!listener->listen(address, port)) return refuse(listener->errorString());
    listener_ = listener.release();
    http_ = new Http(this);
    http_->bind(listener_);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { stopFor(StopReason::timeLimit); });
    timer_->start(timeLimit_);
    serving_ = true;
    return true;
}

void PhoneServer::stop() { stopFor(StopReason::requested); }

void PhoneServer::stopFor(StopReason reason) {
    if (!serving_) return;
    serving_ = false;
    timer_->stop();
    timer_->deleteLater();
    timer_ = nullptr;
    listener_->close();
    // Accepted connections are children of the listening socket; none outlives the stop.
    for (QTcpSocket* socket : listener_->findChildren<QTcpSocket*>()) socket->abort();
    // The HTTP layer may be inside one of its own handlers right now: delete it afterwards.
    http_->deleteLater();
    http_ = nullptr;
    listener_->deleteLater();
    listener_ = nullptr;
    emit stopped(reason);
}

QHostAddress PhoneServer::address() const {
    return listener_ ? listener_->serverAddress() : QHostAddress();
}

quint16 PhoneServer::port() const { return listener_ ? listener_->serverPort() : 0; }

QUrl PhoneServer::url() const {
    if (!serving_) return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address().toString());
    url.setPort(port());
    url.setPath(QString::fromLatin1(path_));
    return url;
}

void PhoneServer::answer(const QHttpServerRequest& request, QTcpSocket* socket) {
    if (!serving_) {
        socket->abort();
        return;
    }
    QHttpServerResponder responder = Http::responderFor(request, socket);
    const bool onPath = sameText(request.url().path(QUrl::FullyEncoded).toLatin1(), path_);
    const QHttpServerRequest::Method method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get;
    const bool head = method == QHttpServerRequest::Method::Head;

    // Every answer closes its connection: a phone fetches the file once, and nothing stays
    // open to be dropped at the stop.
    std::vector<std::pair<QByteArray, QByteArray>> headers{{"Connection", "close"},
                                                           {"Cache-Control", "no-store"}};
    QByteArray content;
    Status status = Status::Ok;
    if (!onPath) {
        status = Status::NotFound;
        content = "Not found\n";
        headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    } else if (!get && !head) {
        status = Status::MethodNotAllowed;
        content = "Method not allowed\n";
        headers.push_back({"Allow", "GET, HEAD"});
        headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    } else {
        headers.push_back({"Content-Type", "text/vcard; charset=utf-8"});
        headers.push_back(
            {"Content-Disposition", QByteArray("attachment; filename=\"") + kFileName + "\""});
        headers.push_back({"X-Content-Type-Options", "nosniff"});
    }
    const QByteArray& sent = status == Status::Ok ? body_ : content;
    headers.push_back({"Content-Length", QByteArray::number(sent.size())});
    responder.writeStatusLine(status);
    for (const auto& [name, value] : headers) responder.writeHeader(name, value);
    // A HEAD answer ends after the headers (the empty line that ends them included).
    responder.writeBody(head ? QByteArray() : sent);

    const bool download = get && status == Status::Ok;
    const QHostAddress peer = request.remoteAddress();
    // Once the whole answer has left the socket's buffer: a download is complete, and the
    // connection ends.
    auto finish = [server = QPointer<PhoneServer>(this), socket, download, peer] {
        if (download && server) emit server->downloaded(peer);
        socket->disconnectFromHost();
    };
    if (socket->bytesToWrite() == 0) {
        finish();
        return;
    }
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(socket, &QTcpSocket::bytesWritten, socket, [socket, watch, finish] {
        if (socket->bytesToWrite() > 0) return;
        QObject::disconnect(*watch);
        finish();
    });
}

}  // namespace qf::net
