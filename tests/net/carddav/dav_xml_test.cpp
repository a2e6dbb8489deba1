// Reading WebDAV multistatus answers and writing the request bodies.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "carddav/dav_xml.h"

namespace qf::carddav {
namespace {

// Checks several rules. A property inside a propstat with a failed status is dropped. Entities are
// decoded. href keeps its percent-encoding. A response with only a status gives that code. Only
// the first href of the home set is kept. A sync-token after the last response is read as the
// whole answer's token.
TEST(DavXml, ReadsWhatAListingAndAReportCarry) {
    // As Radicale answers (default namespace, prefixed CardDAV), with a failed propstat, a
    // removal and a sync token.
    const QByteArray xml =
        "<?xml version='1.0' encoding='utf-8'?>\n"
        "<multistatus xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\">"
        "<response><href>/alice/team/</href><propstat><prop><resourcetype><CR:addressbook />"
        "<collection /></resourcetype><displayname>Team &amp; Co</displayname>"
        "<sync-token>http://radicale.org/ns/sync/abc</sync-token></prop>"
        "<status>HTTP/1.1 200 OK</status></propstat><propstat><prop><getetag /></prop>"
        "<status>HTTP/1.1 404 Not Found</status></propstat></response>"
        "<response><href>/alice/team/a%20b.vcf</href><propstat><prop>"
        "<getetag>\"e1\"</getetag><CR:address-data><![CDATA[BEGIN:VCARD\r\nFN:A<B\r\n"
        "END:VCARD\r\n]]></CR:address-data></prop><status>HTTP/1.1 200 OK</status></propstat>"
        "</response>"
        "<response><href>/alice/team/gone.vcf</href><status>HTTP/1.1 404 Not Found</status>"
        "</response>"
        "<response><href>/alice/</href><propstat><prop><current-user-principal><href>/alice/"
        "</href></current-user-principal><CR:addressbook-home-set><href>/alice/books/</href>"
        "<href>/other/</href></CR:addressbook-home-set></prop><status>HTTP/1.1 200 OK</status>"
        "</propstat></response>"
        "<sync-token>http://radicale.org/ns/sync/def</sync-token></multistatus>";
    QString error;
    const std::optional<Multistatus> found = parseMultistatus(xml, &error);
    ASSERT_TRUE(found) << error.toStdString();
    ASSERT_EQ(found->responses.size(), 4U);
    const DavProperties& book = found->responses[0].properties;
    EXPECT_TRUE(book.addressBook);
    EXPECT_TRUE(book.collection);
    EXPECT_EQ(book.displayName, QStringLiteral("Team & Co"));
    EXPECT_EQ(book.syncToken, QStringLiteral("http://radicale.org/ns/sync/abc"));
    EXPECT_TRUE(book.etag.isEmpty()) << "a property of a failed propstat is not read";
    const DavResponse& card = found->responses[1];
    EXPECT_EQ(card.href, QStringLiteral("/alice/team/a%20b.vcf"));
    EXPECT_EQ(card.properties.etag, QStringLiteral("\"e1\""));
    ASSERT_TRUE(card.properties.addressData);
    // XML reads every line end as a line feed, CDATA included.
    EXPECT_EQ(*card.properties.addressData, QStringLiteral("BEGIN:VCARD\nFN:A<B\nEND:VCARD\n"));
    EXPECT_FALSE(card.properties.addressBook);
    EXPECT_EQ(found->responses[2].status, 404);
    EXPECT_EQ(found->responses[3].properties.principal, QStringLiteral("/alice/"));
    EXPECT_EQ(found->responses[3].properties.homeSet, QStringLiteral("/alice/books/"));
    EXPECT_EQ(found->syncToken, QStringLiteral("http://radicale.org/ns/sync/def"));
}

// Each case must give no result and a non-empty error. A DTD is refused even when its entity is
// harmless.
TEST(DavXml, RefusesWhatIsNoMultistatus) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", ""},
        {"another root", "<d:error xmlns:d=\"DAV:\"/>"},
        {"the root in no namespace", "<multistatus/>"},
        {"a DTD", "<!DOCTYPE m [<!ENTITY a \"b\">]><d:multistatus xmlns:d=\"DAV:\"/>"},
        {"not well formed", "<d:multistatus xmlns:d=\"DAV:\"><d:response></d:multistatus>"},
    };
    for (const auto& [name, xml] : cases) {
        QString error;
        EXPECT_FALSE(parseMultistatus(xml, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

// Each body is parsed back, and its text nodes are collected. Getting exactly the hrefs, and
// "tok&en", back shows that '&' and '<' were escaped on writing.
TEST(DavXml, RequestBodiesAreWellFormedWithTheirHrefsEscaped) {
    const QStringList hrefs = {QStringLiteral("/b/a%20b.vcf"), QStringLiteral("/b/x&y<z.vcf")};
    for (const QByteArray& body :
         {propfindBody(), multigetBody(hrefs), syncCollectionBody(QStringLiteral("tok&en"))}) {
        QXmlStreamReader reader(body);
        QStringList texts;
        while (!reader.atEnd()) {
            // Whitespace-only text is skipped, so indentation in the bodies does not count.
            if (reader.readNext() == QXmlStreamReader::Characters && !reader.isWhitespace()) {
                texts.append(reader.text().toString());
            }
        }
        EXPECT_FALSE(reader.hasError()) << body.toStdString();
        if (body.contains("multiget")) {
            EXPECT_EQ(texts, hrefs);
        }
        if (body.contains("sync-collection")) {
            // The sync body carries the token and then the text "1".
            EXPECT_EQ(texts, QStringList({QStringLiteral("tok&en"), QStringLiteral("1")}));
        }
    }
}

// The code is the number that follows the protocol word, once outer spaces are trimmed. A missing
// or non-numeric code gives 0.
TEST(DavXml, StatusLines) {
    EXPECT_EQ(statusCodeOf(QStringLiteral("HTTP/1.1 200 OK")), 200);
    EXPECT_EQ(statusCodeOf(QStringLiteral("  HTTP/1.1 507 Insufficient Storage ")), 507);
    EXPECT_EQ(statusCodeOf(QStringLiteral("HTTP/1.1")), 0);
    EXPECT_EQ(statusCodeOf(QStringLiteral("garbage here")), 0);
}

}  // namespace
}  // namespace qf::carddav
