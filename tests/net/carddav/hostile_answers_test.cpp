// Answers no real server gives, from a stub of the tests' own on 127.0.0.1: the client stays
// within its limits and says what went wrong.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>

#include "../../support/temp_folder.h"
#include "carddav/carddav_client.h"
#include "stub_server.h"

namespace qf::carddav {
namespace {

using qf::testing::StubServer;

// The password is given by a callback rather than stored as text. The default timeout is 30
// seconds.
Connection login(int timeoutMs = 30000) {
    Connection connection;
    connection.user = QStringLiteral("alice");
    connection.password = [] { return std::optional<QString>(QStringLiteral("secret")); };
    connection.timeoutMs = timeoutMs;
    return connection;
}

// Passes the completion callback to client.list and returns the ListResult that waitFor yields for
// it.
ListResult list(CardDavClient& client, const QUrl& url) {
    return waitFor<ListResult>([&](auto done) { client.list(url, std::move(done)); });
}

// Builds an answer with two responses: the book, as an address-book collection, and one card.
// prolog goes before the root so that a DTD can be tried, and href is inserted unescaped so that
// it can hold entity references.
QByteArray multistatusAround(const QByteArray& prolog, const QByteArray& href) {
    return "<?xml version=\"1.0\"?>\n" + prolog +
           "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
           "<d:response><d:href>/book/</d:href><d:propstat><d:prop><d:resourcetype>"
           "<d:collection/><c:addressbook/></d:resourcetype></d:prop>"
           "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
           "<d:response><d:href>" +
           href +
           "</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag></d:prop>"
           "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>";
}

// Answers every request with body as a 207.
StubServer answering(const QByteArray& body) {
    // Every request, whatever its request line, gets the same 207 body.
    return StubServer([body](QTcpSocket* socket, const QByteArray&) {
        socket->write(StubServer::response("207 Multi-Status", body));
    });
}

// l0 is "lol" and each later entity is ten copies of the one before, so l9 would expand to 10^9
// copies of "lol", about 3 GB.
TEST(HostileAnswers, XmlThatWouldExpandOrFetchIsRefused) {
    QByteArray laughs = "<!DOCTYPE d [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&l" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    const qf::testing::TempFolder folder("quillfold-entity");
    // The external entity points at this local file. Its marker must never show up in an error
    // detail.
    const std::filesystem::path secret = folder.path() / "secret.txt";
    std::ofstream(secret) << "SECRET-MARKER";
    const QByteArray external = "<!DOCTYPE d [<!ENTITY x SYSTEM \"file://" +
                                QByteArray::fromStdString(secret.string()) + "\">]>";
    // 200 elements nested inside the root.
    QByteArray deep = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
    for (int i = 0; i < 200; ++i) deep += "<d:x>";
    for (int i = 0; i < 200; ++i) deep += "</d:x>";
    deep += "</d:multistatus>";

    const std::pair<const char*, QByteArray> cases[] = {
        {"billion laughs", multistatusAround(laughs, "/book/&l9;")},
        {"external entity", multistatusAround(external, "/book/&x;")},
        {"undeclared entity", multistatusAround({}, "/book/&x;")},
        {"nesting without end", deep},
        {"not XML", "<html><body>Welcome</body></html>"},
        {"not a multistatus", "<?xml version=\"1.0\"?><d:error xmlns:d=\"DAV:\"/>"},
        {"cut short", multistatusAround({}, "/book/a.vcf").left(200)},
    };
    for (const auto& [name, body] : cases) {
        StubServer stub = answering(body);
        CardDavClient client(login());
        const ListResult listed = list(client, stub.url(QStringLiteral("/book/")));
        EXPECT_EQ(listed.problem.kind, Failure::badAnswer) << name;
        EXPECT_TRUE(listed.cards.empty()) << name;
        // The file behind the external entity was not read into the error.
        EXPECT_FALSE(listed.problem.detail.contains(QStringLiteral("SECRET-MARKER"))) << name;
    }

    // The same answer without its DTD and entity is read: the refusals above are the DTD's.
    StubServer plain = answering(multistatusAround({}, "/book/a.vcf"));
    CardDavClient client(login());
    const ListResult listed = list(client, plain.url(QStringLiteral("/book/")));
    ASSERT_FALSE(listed.problem.failed()) << describe(listed.problem).toStdString();
    ASSERT_EQ(listed.cards.size(), 1U);
    EXPECT_EQ(listed.cards[0].href, QStringLiteral("/book/a.vcf"));
}

TEST(HostileAnswers, AHundredMebibyteBodyIsCutOff) {
    // 100 << 20 is 104857600 bytes.
    constexpr qint64 kHundredMiB = qint64(100) << 20;
    // The size is either announced through Content-Length, or the body is streamed until the
    // connection closes. Both must end in tooLarge.
    for (const bool announced : {true, false}) {
        StubServer stub([announced](QTcpSocket* socket, const QByteArray&) {
            socket->write(
                QByteArray("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n") +
                (announced ? "Content-Length: " + QByteArray::number(kHundredMiB) + "\r\n"
                           : QByteArray("Connection: close\r\n")) +
                "\r\n<d:multistatus xmlns:d=\"DAV:\">");
            // Writes on as the client reads, until it goes away or the body is complete.
            auto sent = std::make_shared<qint64>(0);
            const QByteArray chunk(1 << 20, ' ');
            // The counter is held by a shared pointer so that every copy of this lambda, including
            // the one kept by connect, adds to the same total.
            auto more = [socket, sent, chunk] {
                // Writes another mebibyte only while at most 4 MiB are still queued, so the stub
                // never buffers the whole body. Each bytesWritten signal calls this again.
                if (socket->bytesToWrite() > (4 << 20) || *sent >= kHundredMiB) return;
                socket->write(chunk);
                *sent += chunk.size();
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        });
        CardDavClient client(login());
        const ListResult listed = list(client, stub.url(QStringLiteral("/book/")));
        EXPECT_EQ(listed.problem.kind, Failure::tooLarge) << (announced ? "announced" : "streamed");
    }
}

// A different port counts as another server, and a redirect there is refused before any request is
// sent to it. A relative redirect within the server is followed. A redirect that never ends is
// given up after a bounded number of requests.
TEST(HostileAnswers, RedirectsAreFollowedOnlyWithinTheServer) {
    StubServer elsewhere([](QTcpSocket* socket, const QByteArray&) {
        socket->write(StubServer::response("200 OK", ""));
    });
    const QByteArray target = elsewhere.url(QStringLiteral("/book/")).toEncoded();
    StubServer away([target](QTcpSocket* socket, const QByteArray&) {
        socket->write(
            StubServer::response("301 Moved Permanently", "", "Location: " + target + "\r\n"));
    });
    CardDavClient client(login());
    const ListResult listed = list(client, away.url(QStringLiteral("/book/")));
    EXPECT_EQ(listed.problem.kind, Failure::redirectedElsewhere);
    // The failure carries the refused target, here the other stub's port.
    EXPECT_EQ(listed.problem.url.port(), elsewhere.url().port());
    EXPECT_EQ(elsewhere.connections(), 0) << "nothing, and no login, went to the other server";

    StubServer within([](QTcpSocket* socket, const QByteArray& requestLine) {
        if (requestLine.contains(" /old/ ")) {
            socket->write(
                StubServer::response("308 Permanent Redirect", "", "Location: /book/\r\n"));
        } else {
            socket->write(
                StubServer::response("207 Multi-Status", multistatusAround({}, "/book/a.vcf")));
        }
    });
    // The same client is reused. The resolved book URL is the redirect's target, not the address
    // asked for.
    const ListResult moved = list(client, within.url(QStringLiteral("/old/")));
    ASSERT_FALSE(moved.problem.failed()) << describe(moved.problem).toStdString();
    EXPECT_EQ(moved.book.url.path(), QStringLiteral("/book/"));
    EXPECT_EQ(moved.cards.size(), 1U);

    StubServer loop([](QTcpSocket* socket, const QByteArray&) {
        socket->write(StubServer::response("302 Found", "", "Location: /again/\r\n"));
    });
    EXPECT_EQ(list(client, loop.url()).problem.kind, Failure::redirectedElsewhere);
    // At most six requests reach the looping stub before the client gives up.
    EXPECT_LE(loop.requests(), 6);
}

// The stub never answers. A 300 ms timeout ends the first list. The second client has the default
// 30 seconds but is cancelled after 100 ms.
TEST(HostileAnswers, SilenceEndsInATimeoutOrACancel) {
    StubServer silent([](QTcpSocket*, const QByteArray&) {});
    CardDavClient impatient(login(300));
    EXPECT_EQ(list(impatient, silent.url()).problem.kind, Failure::timeout);

    CardDavClient client(login());
    QTimer::singleShot(100, [&client] { client.cancel(); });
    EXPECT_EQ(list(client, silent.url()).problem.kind, Failure::cancelled);
}

// Every request gets a 401. The first is sent without the login and the second with it, and a
// refusal of the second is reported as wrongPassword.
TEST(HostileAnswers, ALoginRefusedTwiceIsAWrongPassword) {
    StubServer refusing([](QTcpSocket* socket, const QByteArray&) {
        socket->write(StubServer::response("401 Unauthorized", "",
                                           "WWW-Authenticate: Basic realm=\"test\"\r\n"));
    });
    CardDavClient client(login());
    EXPECT_EQ(list(client, refusing.url()).problem.kind, Failure::wrongPassword);
    EXPECT_EQ(refusing.requests(), 2) << "once without the login, once with it";
}

TEST(HostileAnswers, PlainHttpSendsALoginOnlyToThisMachineUnlessAllowed) {
    const std::pair<const char*, bool> hosts[] = {
        {"http://127.0.0.1:5232/", true},   {"http://localhost/", true},
        {"http://[::1]:8080/", true},       {"http://127.0.0.53/", true},
        {"http://example.invalid/", false}, {"http://10.0.0.2/", false},
        {"https://example.invalid/", true},
    };
    // With a default Connection, plain http to another host fails.
    const DavSession session(Connection{});
    Connection allowing;
    allowing.allowPlainHttp = true;
    const DavSession allowed(allowing);
    for (const auto& [url, ok] : hosts) {
        EXPECT_EQ(session.checkAddress(QUrl(QString::fromLatin1(url))).failed(), !ok) << url;
        // With allowPlainHttp set, every listed address passes.
        EXPECT_FALSE(allowed.checkAddress(QUrl(QString::fromLatin1(url))).failed()) << url;
    }
    EXPECT_EQ(session.checkAddress(QUrl(QStringLiteral("http://example.invalid/"))).kind,
              Failure::plainHttpToOtherHost);
    // A user name and password inside the URL are refused, even over https.
    EXPECT_EQ(session.checkAddress(QUrl(QStringLiteral("https://u:pw@example.invalid/"))).kind,
              Failure::badAddress);
    EXPECT_EQ(session.checkAddress(QUrl(QStringLiteral("ftp://127.0.0.1/"))).kind,
              Failure::badAddress);
}

}  // namespace
}  // namespace qf::carddav
