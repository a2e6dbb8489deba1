// The server that hands the saved text to a phone, asked by a real HTTP client on 127.0.0.1:
// what it serves and to whom, what it refuses, where it listens and when it stops.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <fstream>
#include <iterator>

#include "../support/http_fetch.h"
#include "document/my_home_page_state.h"
#include "document/save_text.h"
#include "phone/phone_server.h"

using namespace qf;
using namespace qf::testing;
using qf::net::PhoneServer;

namespace {

// Every server here listens only on 127.0.0.1.
const QHostAddress kLoopback(QHostAddress::LocalHost);

// The text saving the cards of a file from the corpus writes.
QByteArray savedTextOf(const char* name) {
    // QUILLFOLD_CORPUS_DIR is set by the build. The file is opened as a document and its cards are
    // written out by buildOutputText, so the server is given exactly what saving produces.
    std::ifstream in(std::string(QUILLFOLD_CORPUS_DIR) + "/vcf/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MyHomePageState document;
    document.openText(std::move(bytes), name);
    return QByteArray::fromStdString(buildOutputText(document.cards));
}

}  // namespace

// Each test builds its own PhoneServer on loopback and asks it through fetch, a real HTTP client.
// The downloaded and stopped signals are watched with QSignalSpy.
class PhoneServerTest : public QObject {
    Q_OBJECT

  private slots:
    // A GET returns the saved bytes unchanged, as a UTF-8 vCard attachment named contacts.vcf.
    // downloaded carries the client's address.
    void getServesTheSavedTextAsAVcardFile() {
        const QByteArray saved = savedTextOf("chinese40_18cards_version_last.vcf");
        QVERIFY(saved.contains("BEGIN:VCARD"));
        PhoneServer server(saved);
        QSignalSpy downloads(&server, &PhoneServer::downloaded);
        QVERIFY(server.start(kLoopback));

        const Fetched fetched = fetch(server.url());
        QCOMPARE(fetched.error, QNetworkReply::NoError);
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, saved);
        QCOMPARE(fetched.contentType, QByteArray("text/vcard; charset=utf-8"));
        QCOMPARE(fetched.contentDisposition, QByteArray("attachment; filename=\"contacts.vcf\""));
        // QTRY_COMPARE keeps the event loop turning until the signal comes or the wait times out,
        // since the download can be reported after the reply has finished.
        QTRY_COMPARE(downloads.count(), 1);
        QCOMPARE(downloads.at(0).at(0).value<QHostAddress>(), kLoopback);

        // Each download is reported; the server goes on serving until it is stopped.
        QCOMPARE(fetch(server.url()).body, saved);
        QTRY_COMPARE(downloads.count(), 2);
        QVERIFY(server.isServing());
    }

    void headGivesTheHeadersAloneAndIsNoDownload() {
        // HEAD returns headers alone and reports no download. Content-Length is the size in bytes,
        // so the three Chinese characters count as 9 in UTF-8.
        const QByteArray text = "BEGIN:VCARD\nVERSION:3.0\nFN:王小明\nEND:VCARD";
        PhoneServer server(text);
        QSignalSpy downloads(&server, &PhoneServer::downloaded);
        QVERIFY(server.start(kLoopback));
        const Fetched fetched = fetch(server.url(), "HEAD");
        QCOMPARE(fetched.status, 200);
        QVERIFY(fetched.body.isEmpty());
        QCOMPARE(fetched.contentLength, QByteArray::number(text.size()));
        QCOMPARE(fetched.contentType, QByteArray("text/vcard; charset=utf-8"));
        // A GET afterwards still gets the whole text: HEAD left nothing behind in the answer.
        QCOMPARE(fetch(server.url()).body, text);
        // Only the GET counted, so the count is 1 and not 2.
        QCOMPARE(downloads.count(), 1);
    }

    // TOKEN, TOKEN-1 and UPPER are placeholders, replaced at run time from the server's real
    // token.
    void otherPathsAreNotFound_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("another token")
            << "/00000000000000000000000000000000/contacts.vcf" << QByteArray("GET");
        QTest::newRow("root, no listing") << "/" << QByteArray("GET");
        QTest::newRow("the token's folder") << "/TOKEN/" << QByteArray("GET");
        QTest::newRow("the token alone") << "/TOKEN" << QByteArray("GET");
        QTest::newRow("another file") << "/TOKEN/contacts.txt" << QByteArray("GET");
        QTest::newRow("below the file") << "/TOKEN/contacts.vcf/x" << QByteArray("GET");
        QTest::newRow("token cut short") << "/TOKEN-1/contacts.vcf" << QByteArray("GET");
        QTest::newRow("token upper case") << "/UPPER/contacts.vcf" << QByteArray("GET");
        QTest::newRow("file without token") << "/contacts.vcf" << QByteArray("GET");
        QTest::newRow("POST elsewhere") << "/" << QByteArray("POST");
        QTest::newRow("HEAD elsewhere") << "/x" << QByteArray("HEAD");
    }

    void otherPathsAreNotFound() {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        PhoneServer server("secret cards");
        QSignalSpy downloads(&server, &PhoneServer::downloaded);
        QVERIFY(server.start(kLoopback));
        const QString token = server.token();
        // TOKEN-1 must be replaced before TOKEN, or its "TOKEN" part would be swapped first and
        // leave a stray "-1". With token "ab12", "/TOKEN-1/contacts.vcf" becomes
        // "/ab1/contacts.vcf".
        path.replace(QStringLiteral("TOKEN-1"), token.left(token.size() - 1))
            .replace(QStringLiteral("TOKEN"), token)
            .replace(QStringLiteral("UPPER"), token.toUpper());
        // A token without letters is unchanged by toUpper, so the "upper case" row would ask for
        // the real file; that row is skipped instead.
        if (path.contains(token.toUpper()) && token.toUpper() == token) QSKIP("no letters");
        const Fetched fetched = fetch(withPath(server.url(), path), method);
        QCOMPARE(fetched.status, 404);
        // A refusal must not give away the served text.
        QVERIFY(!fetched.body.contains("secret"));
        QCOMPARE(downloads.count(), 0);
    }

    void otherMethodsAreNotAllowed_data() {
        QTest::addColumn<QByteArray>("method");
        for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"})
            QTest::newRow(method) << QByteArray(method);
    }

    // Any method besides GET and HEAD gets 405, with an Allow header naming those two.
    void otherMethodsAreNotAllowed() {
        QFETCH(QByteArray, method);
        PhoneServer server("secret cards");
        QSignalSpy downloads(&server, &PhoneServer::downloaded);
        QVERIFY(server.start(kLoopback));
        const Fetched fetched = fetch(server.url(), method);
        QCOMPARE(fetched.status, 405);
        QCOMPARE(fetched.allow, QByteArray("GET, HEAD"));
        QVERIFY(!fetched.body.contains("secret"));
        QCOMPARE(downloads.count(), 0);
    }

    // 32 lower-case hex digits make 128 bits. Two servers get different tokens, and the URL path
    // is /token/contacts.vcf.
    void theTokenIs128RandomBits() {
        PhoneServer first("a");
        PhoneServer second("a");
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        QVERIFY(hex.match(first.token()).hasMatch());
        QVERIFY(first.token() != second.token());
        QVERIFY(first.start(kLoopback));
        QCOMPARE(first.url().path(), QStringLiteral("/%1/contacts.vcf").arg(first.token()));
    }

    // The server listens on the address it was given, not on every interface, and on a port that
    // is not 0.
    void listensOnTheGivenAddressOnly() {
        PhoneServer server("a");
        QVERIFY(server.start(kLoopback));
        QCOMPARE(server.address(), kLoopback);
        QVERIFY(server.address() != QHostAddress(QHostAddress::AnyIPv4));
        QVERIFY(server.port() != 0);
        QCOMPARE(server.url().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(server.url().port(), int(server.port()));
    }

    // Wildcard, broadcast, multicast and null addresses name no single interface.
    void refusesAddressesThatAreNotOneInterface_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("every IPv4 interface") << "0.0.0.0";
        QTest::newRow("every IPv6 interface") << "::";
        QTest::newRow("broadcast") << "255.255.255.255";
        QTest::newRow("multicast") << "224.0.0.1";
        QTest::newRow("none") << "";
    }

    void refusesAddressesThatAreNotOneInterface() {
        QFETCH(QString, address);
        PhoneServer server("a");
        QString error;
        // A refused start returns false and fills the error text. It leaves the server not
        // serving, with an empty URL and a null address.
        QVERIFY(!server.start(QHostAddress(address), 0, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!server.isServing());
        QVERIFY(server.url().isEmpty());
        QVERIFY(server.address().isNull());
    }

    void aBusyPortIsAnError() {
        PhoneServer first("a");
        QVERIFY(first.start(kLoopback));
        PhoneServer second("b");
        QString error;
        // A port already taken by the first server makes the second start fail, while the first
        // goes on serving its own text "a".
        QVERIFY(!second.start(kLoopback, first.port(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(fetch(first.url()).body, QByteArray("a"));
    }

    void afterStopNothingConnects() {
        PhoneServer server("cards");
        QSignalSpy stopped(&server, &PhoneServer::stopped);
        QVERIFY(server.start(kLoopback));
        const QUrl url = server.url();
        QCOMPARE(fetch(url).status, 200);

        // A connection that was open before the stop is dropped by it.
        QTcpSocket idle;
        idle.connectToHost(kLoopback, server.port());
        QVERIFY(idle.waitForConnected(10000));
        QTRY_VERIFY(!server.findChildren<QTcpSocket*>().isEmpty());

        // stop emits stopped at once with reason requested, and the idle client then sees its
        // connection closed.
        server.stop();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).value<PhoneServer::StopReason>(),
                 PhoneServer::StopReason::requested);
        QVERIFY(!server.isServing());
        QVERIFY(server.url().isEmpty());
        QTRY_COMPARE(idle.state(), QAbstractSocket::UnconnectedState);

        // After a stop the port refuses connections, so there is no HTTP status at all (0).
        const Fetched after = fetch(url);
        QCOMPARE(after.error, QNetworkReply::ConnectionRefusedError);
        QCOMPARE(after.status, 0);
        // A second stop emits nothing more: the count stays 1.
        server.stop();
        QCOMPARE(stopped.count(), 1);
    }

    // The default limit is 10 minutes. A 300 ms limit set before start ends serving on its own,
    // with reason timeLimit, even after a download has taken place.
    void theTimeLimitStopsTheServer() {
        PhoneServer server("cards");
        QCOMPARE(server.timeLimit(), std::chrono::milliseconds(std::chrono::minutes(10)));
        QSignalSpy stopped(&server, &PhoneServer::stopped);
        server.setTimeLimit(std::chrono::milliseconds(300));
        QVERIFY(server.start(kLoopback));
        const QUrl url = server.url();
        QCOMPARE(fetch(url).status, 200);
        QVERIFY(stopped.wait(10000));
        QCOMPARE(stopped.at(0).at(0).value<PhoneServer::StopReason>(),
                 PhoneServer::StopReason::timeLimit);
        QCOMPARE(fetch(url).error, QNetworkReply::ConnectionRefusedError);
    }

    // A limit set while serving counts from that call, so 100 ms stops a server started under the
    // 10-minute default.
    void aShorterLimitCountsFromNow() {
        PhoneServer server("cards");
        QSignalSpy stopped(&server, &PhoneServer::stopped);
        QVERIFY(server.start(kLoopback));
        server.setTimeLimit(std::chrono::milliseconds(100));
        QVERIFY(stopped.wait(10000));
        QVERIFY(!server.isServing());
    }

    // Text is added card by card until it reaches at least 8 MiB, far more than one socket write
    // can hold.
    void aLargeTextArrivesWhole() {
        // Many times the socket's buffers: the download is reported once all of it is out.
        QByteArray text;
        for (int i = 0; text.size() < 8 * 1024 * 1024; ++i) {
            text += "BEGIN:VCARD\nVERSION:3.0\nFN:Card " + QByteArray::number(i) +
                    "\nTEL;TYPE=CELL:0912-345-678\nEND:VCARD\n";
        }
        PhoneServer server(text);
        QSignalSpy downloads(&server, &PhoneServer::downloaded);
        QVERIFY(server.start(kLoopback));
        const Fetched fetched = fetch(server.url());
        // Sizes are compared first so a short transfer fails with a small message, before the full
        // byte comparison.
        QCOMPARE(fetched.body.size(), text.size());
        QVERIFY(fetched.body == text);
        QTRY_COMPARE(downloads.count(), 1);
    }
};

// Runs under QCoreApplication: the tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(PhoneServerTest)
#include "phone_server_test.moc"
