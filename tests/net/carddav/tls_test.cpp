// TLS with the system's certificates: a server whose certificate the system does not trust is
// refused with the certificate's fingerprint, and reached once the user trusts that one
// certificate. The server is a stub on 127.0.0.1 with a certificate made for the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>

#include "../../support/temp_folder.h"
#include "carddav/carddav_client.h"

namespace qf::carddav {
namespace {

// A multistatus naming one address-book collection and no members, so a client that gets through
// lists a book with no cards.
const QByteArray kBook =
    "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
    "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:response><d:href>/book/</d:href><d:propstat>"
    "<d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype></d:prop>"
    "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";

// Each test gets a fresh self-signed certificate made with openssl in a temporary folder, and a
// QSslServer on loopback that answers every request with kBook and then closes the connection.
class Tls : public ::testing::Test {
  protected:
    void SetUp() override {
        // Missing TLS support or a missing openssl skips the tests instead of failing them.
        if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS in this Qt";
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) GTEST_SKIP() << "openssl is needed to make the test's certificate";
        const QString key = QString::fromStdString((folder_.path() / "key.pem").string());
        const QString cert = QString::fromStdString((folder_.path() / "cert.pem").string());
        QProcess make;
        make.start(openssl,
                   {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                    QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(cert);
        ASSERT_EQ(certificates.size(), 1);
        QFile keyFile(key);
        ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificates[0]);
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // SHA-256 of the certificate as upper-case hex pairs joined by colons (like "AB:CD:…");
        // the tests expect the client to report exactly this text.
        fingerprint_ = QString::fromLatin1(
            certificates[0].digest(QCryptographicHash::Sha256).toHex(':').toUpper());
        server_.setSslConfiguration(configuration);
        ASSERT_TRUE(server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        // Drains every queued connection on each signal.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Answers once the end of the headers shows up within the first 64 KiB peeked;
                    // everything read is then discarded, body included.
                    if (!socket->peek(1 << 16).contains("\r\n\r\n")) return;
                    socket->readAll();
                    // One answer per connection: Connection: close and the disconnect make each
                    // request the client sends open a new TLS connection.
                    socket->write(
                        "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                        "Connection: close\r\nContent-Length: " +
                        QByteArray::number(kBook.size()) + "\r\n\r\n" + kBook);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl book() const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/book/").arg(server_.serverPort()));
    }

    // A fresh Connection and client on each call, so what one call trusts cannot carry over to the
    // next.
    ListResult list(const QStringList& trusted) {
        Connection connection;
        connection.trustedCertificates = trusted;
        CardDavClient client(connection);
        return waitFor<ListResult>([&](auto done) { client.list(book(), std::move(done)); });
    }

    qf::testing::TempFolder folder_{"quillfold-tls"};
    QSslServer server_;
    QString fingerprint_;
};

TEST_F(Tls, AnUntrustedCertificateIsRefusedWithItsFingerprint) {
    // No trusted certificates at all: refused, and the failure carries the fingerprint, both as a
    // field and in its description.
    const ListResult refused = list({});
    EXPECT_EQ(refused.problem.kind, Failure::untrustedCertificate);
    EXPECT_EQ(refused.problem.fingerprint, fingerprint_);
    EXPECT_TRUE(describe(refused.problem).contains(fingerprint_));

    // A fingerprint that is not this certificate's trusts nothing here.
    const ListResult other = list({QStringLiteral("00:11:22")});
    EXPECT_EQ(other.problem.kind, Failure::untrustedCertificate) << "only that certificate";
}

TEST_F(Tls, ACertificateTheUserTrustsIsReached) {
    // Lower case still matches, so the fingerprint is compared without regard to case.
    const ListResult reached = list({fingerprint_.toLower()});
    ASSERT_FALSE(reached.problem.failed()) << describe(reached.problem).toStdString();
    EXPECT_TRUE(reached.cards.empty());
}

// Runs the converter built with the tests (QUILLFOLD_CONVERT_EXE) against this server, writing to
// book.vcf, and expects exit code 1 with a hint naming --trust-certificate and the fingerprint.
TEST_F(Tls, TheCommandLineNamesTheOptionThatTrustsIt) {
    // The tool runs while this process serves: the event loop here keeps answering until the
    // tool ends.
    QProcess tool;
    tool.start(QStringLiteral(QUILLFOLD_CONVERT_EXE),
               {book().toString(), QString::fromStdString((folder_.path() / "book.vcf").string())});
    ASSERT_TRUE(tool.waitForStarted());
    // A blocking waitForFinished would stall this event loop and with it the TLS server the tool
    // is talking to; the loop keeps serving until the tool ends.
    QEventLoop loop;
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    // Guards against a tool that has already ended, whose finished signal has passed and would
    // never quit the loop.
    if (tool.state() != QProcess::NotRunning) loop.exec();
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("--trust-certificate ") + fingerprint_))
        << said.toStdString();
}

}  // namespace
}  // namespace qf::carddav
