// A small answering stub on 127.0.0.1 for the answers no real server gives (hostile XML,
// endless bodies, redirects away): it reads each request and hands the socket and the
// request line to the test's answer.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>

namespace qf::testing {

// A test HTTP server on a loopback port: each connection keeps its own byte buffer, requests are
// cut from it by the blank line after the headers plus any Content-Length body, and the test's
// Answer gets the socket and the request line and writes raw bytes back itself.
class StubServer {
  public:
    using Answer = std::function<void(QTcpSocket* socket, const QByteArray& requestLine)>;

    // Port 0 lets the system pick a free port, which url() reads back. Using server_ as the
    // context object ties the connection to the server's lifetime.
    explicit StubServer(Answer answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One newConnection can stand for several queued sockets, so the queue is drained
            // until it is empty.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                // The shared buffer is captured by the readyRead lambda, so bytes of a request
                // split across reads survive until the rest arrives.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    readRequests(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    int connections() const { return connections_; }
    int requests() const { return requests_; }

    // A whole answer with the given status line, headers and body.
    static QByteArray response(const QByteArray& status, const QByteArray& body,
                               const QByteArray& headers = {}) {
        // Content-Length comes from the body's size. Any extra headers must each end in \r\n,
        // since they sit just before the blank line.
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nContent-Type: application/xml\r\n" + headers + "\r\n" + body;
    }

  private:
    // Loops because one read can hold several requests; an incomplete one is left in the buffer
    // for the next read.
    void readRequests(QTcpSocket* socket, QByteArray& buffer) {
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) return;
            qsizetype length = 0;
            // Lines keep their trailing \r, which trimmed() drops. The name is matched in any
            // case, 15 is the length of "content-length:", the last such header wins, and none or
            // an unreadable value means a body of 0.
            for (const QByteArray& line : buffer.left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    length = line.mid(15).trimmed().toLongLong();
                }
            }
            // With the headers ending at offset 100 and a length of 20, the request is whole once
            // the buffer holds 124 bytes.
            if (buffer.size() < headerEnd + 4 + length) return;
            const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
            // The body is dropped unread; answers go by the request line alone, such as "REPORT
            // /dav/book/ HTTP/1.1".
            buffer.remove(0, headerEnd + 4 + length);
            ++requests_;
            answer_(socket, requestLine);
        }
    }

    Answer answer_;
    QTcpServer server_;
    int connections_ = 0;
    int requests_ = 0;
};

}  // namespace qf::testing
