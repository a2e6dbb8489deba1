// What servers other than Radicale may do, from a stub on 127.0.0.1: no sync reports (the
// members are listed by PROPFIND and a refresh compares ETags), hrefs written differently.
#include <gtest/gtest.h>

#include "carddav/carddav_client.h"
#include "stub_server.h"

namespace qf::carddav {
namespace {

using qf::testing::StubServer;

QByteArray response(const QByteArray& href, const QByteArray& props) {
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

QByteArray multistatus(const QByteArray& responses) {
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
           "xmlns:c=\"urn:ietf:params:xml:ns:carddav\">" +
           responses + "</d:multistatus>";
}

TEST(OtherServers, WithoutSyncReportsTheMembersAreListedByPropfind) {
    const QByteArray book =
        response("/dav/book/",
                 "<d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                 "<d:displayname>Shop</d:displayname>");
    QList<QByteArray> asked;
    StubServer server([&](QTcpSocket* socket, const QByteArray& requestLine) {
        asked.append(requestLine.left(requestLine.indexOf(' ')));
        if (requestLine.startsWith("REPORT")) {
            socket->write(StubServer::response("501 Not Implemented", ""));
            return;
        }
        // Depth 1 (the second PROPFIND) lists the members: one by a full URL, one with an
        // encoded space, one sub-collection and one on another server, which are left out.
        const QByteArray members =
            response(
                "http://127.0.0.1:" + QByteArray::number(socket->localPort()) + "/dav/book/a.vcf",
                "<d:getetag>\"a1\"</d:getetag><d:resourcetype/>") +
            response("/dav/book/b%20c.vcf", "<d:getetag>\"b1\"</d:getetag>") +
            response("/dav/book/sub/", "<d:resourcetype><d:collection/></d:resourcetype>") +
            response("http://elsewhere.invalid/dav/book/x.vcf", "<d:getetag>\"x\"</d:getetag>");
        const int propfinds = static_cast<int>(asked.count("PROPFIND"));
        socket->write(StubServer::response("207 Multi-Status",
                                           multistatus(book + (propfinds > 1 ? members : ""))));
    });
    Connection connection;
    CardDavClient client(connection);
    const ListResult listed = waitFor<ListResult>(
        [&](auto done) { client.list(server.url(QStringLiteral("/dav/book")), done); });
    ASSERT_FALSE(listed.problem.failed()) << describe(listed.problem).toStdString();
    EXPECT_EQ(listed.book.name, QStringLiteral("Shop"));
    EXPECT_TRUE(listed.syncToken.isEmpty());
    ASSERT_EQ(listed.cards.size(), 2U);
    EXPECT_EQ(listed.cards[0].href, QStringLiteral("/dav/book/a.vcf"));
    EXPECT_EQ(listed.cards[0].etag, QByteArray("\"a1\""));
    EXPECT_EQ(listed.cards[1].href, QStringLiteral("/dav/book/b c.vcf"));
    EXPECT_EQ(asked, QList<QByteArray>({"PROPFIND", "REPORT", "PROPFIND"}));
}

}  // namespace
}  // namespace qf::carddav
