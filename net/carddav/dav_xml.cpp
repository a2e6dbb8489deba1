/*
 * Reads WebDAV multistatus answers into Multistatus values and builds the request bodies the
 * client sends. Reader walks a QXmlStreamReader one element at a time. readRoot settles on the
 * multistatus root, and then nextChild, skip, textOf and hrefIn each consume exactly one whole
 * element, so depth_ stays in step with the reader and nesting can be capped. readResponse,
 * readPropstat and readProp descend response, propstat and prop in turn, merging only the
 * properties of successful propstats. The body template declares the d and c prefixes on the root
 * and lets each builder fill it.
 */
#include "carddav/dav_xml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qf::carddav {

namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";
// Multistatus answers nest six levels deep (multistatus, response, propstat, prop, property,
// href); anything far deeper is not an answer the client reads.
constexpr int kMaxDepth = 32;

// Compares the namespace URI rather than the prefix, so d:response, D:response and a
// default-namespace response all match.
bool is(const QXmlStreamReader& reader, QStringView ns, QStringView name) {
    return reader.namespaceUri() == ns && reader.name() == name;
}

class Reader {
  public:
    explicit Reader(const QByteArray& xml) : reader_(xml) {}

    // Each child of the root is read at depth 2: a response becomes one DavResponse, a top-level
    // sync-token is the report's new token, and anything else is consumed unread.
    std::optional<Multistatus> read(QString* error) {
        Multistatus result;
        // readRoot can fail without raising an error when the input holds no element at all; fail
        // then gives its own reason.
        if (!readRoot()) return fail(error);
        while (nextChild()) {
            if (is(reader_, kDav, u"response")) {
                result.responses.push_back(readResponse());
            } else if (is(reader_, kDav, u"sync-token")) {
                result.syncToken = textOf().trimmed();
            } else {
                skip();
            }
        }
        // nextChild returns false both at the root's end and on an error raised anywhere below, so
        // the error can only be told apart here, after the loop.
        if (reader_.hasError()) return fail(error);
        return result;
    }

  private:
    // Moves to the root element, refusing a DTD on the way.
    bool readRoot() {
        // Events before the root, such as the XML declaration, comments or whitespace, fall to
        // default and are passed over.
        while (!reader_.atEnd()) {
            switch (reader_.readNext()) {
                case QXmlStreamReader::DTD:
                    reader_.raiseError(
                        QStringLiteral("the answer carries a document type declaration"));
                    return false;
                case QXmlStreamReader::StartElement:
                    if (!is(reader_, kDav, u"multistatus")) {
                        reader_.raiseError(
                            QStringLiteral("the answer is not a WebDAV multistatus"));
                        return false;
                    }
                    // The root counts as level 1, so in a typical answer response is 2, propstat
                    // 3, prop 4, getetag 5 and current-user-principal's href 6.
                    depth_ = 1;
                    return true;
                default:
                    break;
            }
        }
        return false;
    }

    // Moves to the next child element of the current one; false at its end (or on an error).
    bool nextChild() {
        while (!reader_.atEnd()) {
            switch (reader_.readNext()) {
                case QXmlStreamReader::StartElement:
                    // Every true return must be followed by consuming that element (skip, textOf,
                    // hrefIn or a read loop); otherwise the next call sees a child's end as its
                    // own and depth_ drifts.
                    if (++depth_ > kMaxDepth) {
                        reader_.raiseError(QStringLiteral("the answer nests too deep"));
                        return false;
                    }
                    return true;
                // Because each child was consumed whole, the end met here is the current element's
                // own; the decrement brings depth_ back to the parent's level.
                case QXmlStreamReader::EndElement:
                    --depth_;
                    return false;
                // Parsing stops at any entity reference the reader hands back instead of passing
                // on text with a reference left in it.
                case QXmlStreamReader::EntityReference:
                    reader_.raiseError(QStringLiteral("the answer refers to an entity"));
                    return false;
                default:
                    break;
            }
        }
        return false;
    }

    // Skips the current element and everything in it.
    void skip() {
        while (nextChild()) skip();
    }

    // The text of the current element (text of children included), which it then leaves.
    QString textOf() {
        QString value;
        // Counts open descendants below the current element, so only an end tag met with inner at
        // 0 closes the element itself.
        int inner = 0;
        while (!reader_.atEnd()) {
            switch (reader_.readNext()) {
                case QXmlStreamReader::Characters:
                    value += reader_.text();
                    break;
                case QXmlStreamReader::StartElement:
                    // depth_ plus inner is the absolute depth, checked without changing depth_.
                    // After raiseError the reader is at its end, so the loop stops.
                    if (depth_ + ++inner > kMaxDepth) {
                        reader_.raiseError(QStringLiteral("the answer nests too deep"));
                    }
                    break;
                case QXmlStreamReader::EndElement:
                    // Example: for <d:href>a<x>b</x>c</d:href> the text is "abc"; </x> sees inner
                    // 1 and lowers it, and </d:href> sees 0 and returns.
                    if (inner-- == 0) {
                        --depth_;
                        return value;
                    }
                    break;
                case QXmlStreamReader::EntityReference:
                    reader_.raiseError(QStringLiteral("the answer refers to an entity"));
                    break;
                default:
                    break;
            }
        }
        // Reached only at the end of input or after an error; the partial text is returned and
        // read reports the error.
        return value;
    }

    // The first href inside the current element.
    QString hrefIn() {
        QString href;
        while (nextChild()) {
            // Once an href is found, later hrefs and other children are still consumed through
            // skip, keeping depth_ right.
            if (href.isEmpty() && is(reader_, kDav, u"href")) {
                href = textOf().trimmed();
            } else {
                skip();
            }
        }
        return href;
    }

    // All propstats of one response merge into the same properties, as an answer may split them,
    // for example 200 for found properties and 404 for missing ones.
    DavResponse readResponse() {
        DavResponse response;
        while (nextChild()) {
            if (is(reader_, kDav, u"href")) {
                response.href = textOf().trimmed();
            } else if (is(reader_, kDav, u"status")) {
                // A response-level status comes with no propstat, such as a removal in a sync
                // report.
                response.status = statusCodeOf(textOf());
            } else if (is(reader_, kDav, u"propstat")) {
                readPropstat(response.properties);
            } else {
                skip();
            }
        }
        return response;
    }

    // Takes the properties of a propstat into found when its status is a success.
    void readPropstat(DavProperties& found) {
        // Properties gather in a local copy because the status may follow the prop; only after the
        // whole propstat is read is it known whether to keep them.
        DavProperties properties;
        int status = 0;
        while (nextChild()) {
            if (is(reader_, kDav, u"prop")) {
                readProp(properties);
            } else if (is(reader_, kDav, u"status")) {
                status = statusCodeOf(textOf());
            } else {
                skip();
            }
        }
        // A missing or unreadable status gives 0 and is dropped like any status outside 2xx.
        if (status < 200 || status > 299) return;
        // An empty value never overwrites one taken from an earlier successful propstat, so the
        // last non-empty value wins.
        auto take = [](QString& into, const QString& from) {
            if (!from.isEmpty()) into = from;
        };
        take(found.etag, properties.etag);
        take(found.displayName, properties.displayName);
        take(found.syncToken, properties.syncToken);
        take(found.contentType, properties.contentType);
        take(found.principal, properties.principal);
        take(found.homeSet, properties.homeSet);
        // The flags only turn on: a later propstat cannot clear a collection or addressbook
        // marker.
        found.collection = found.collection || properties.collection;
        found.addressBook = found.addressBook || properties.addressBook;
        // Presence, not emptiness, decides here: an address-data element with empty text still
        // replaces an earlier one.
        if (properties.addressData) found.addressData = std::move(properties.addressData);
    }

    void readProp(DavProperties& properties) {
        while (nextChild()) {
            if (is(reader_, kDav, u"getetag")) {
                properties.etag = textOf().trimmed();
            } else if (is(reader_, kDav, u"displayname")) {
                properties.displayName = textOf().trimmed();
            } else if (is(reader_, kDav, u"sync-token")) {
                properties.syncToken = textOf().trimmed();
            } else if (is(reader_, kDav, u"getcontenttype")) {
                properties.contentType = textOf().trimmed();
            } else if (is(reader_, kDav, u"current-user-principal")) {
                properties.principal = hrefIn();
            } else if (is(reader_, kCardDav, u"addressbook-home-set")) {
                properties.homeSet = hrefIn();
            } else if (is(reader_, kCardDav, u"address-data")) {
                // Not trimmed, so the card text keeps the server's line endings and whitespace.
                properties.addressData = textOf();
            } else if (is(reader_, kDav, u"resourcetype")) {
                // The markers inside resourcetype are empty elements; the checks only look at the
                // name, and skip then consumes each one.
                while (nextChild()) {
                    if (is(reader_, kDav, u"collection")) properties.collection = true;
                    if (is(reader_, kCardDav, u"addressbook")) properties.addressBook = true;
                    skip();
                }
            } else {
                skip();
            }
        }
    }

    // Without a raised error the only way to fail is readRoot running out of input before any
    // element.
    std::optional<Multistatus> fail(QString* error) {
        if (error != nullptr) {
            *error = reader_.hasError() ? reader_.errorString()
                                        : QStringLiteral("the answer holds no XML element");
        }
        return std::nullopt;
    }

    QXmlStreamReader reader_;
    int depth_ = 0;
};

// A request body in the DAV: and CardDAV namespaces; write adds the element inside the root.
template <typename Write>
QByteArray body(const QString& root, QStringView rootNs, Write write) {
    // QXmlStreamWriter writes UTF-8 into out.
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    // The namespaces are declared before the root starts, so they land on the root and every
    // element below uses the d and c prefixes.
    writer.writeNamespace(kDav.toString(), QStringLiteral("d"));
    writer.writeNamespace(kCardDav.toString(), QStringLiteral("c"));
    // The caller picks the root's namespace: CardDAV for addressbook-multiget, DAV: for propfind
    // and sync-collection.
    writer.writeStartElement(rootNs.toString(), root);
    write(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

void emptyElement(QXmlStreamWriter& writer, QStringView ns, const QString& name) {
    writer.writeEmptyElement(ns.toString(), name);
}

}  // namespace

std::optional<Multistatus> parseMultistatus(const QByteArray& xml, QString* error) {
    return Reader(xml).read(error);
}

QByteArray propfindBody() {
    // Asks for each property readProp reads during discovery and listing; address-data is left to
    // multiget.
    return body(QStringLiteral("propfind"), kDav, [](QXmlStreamWriter& writer) {
        writer.writeStartElement(kDav.toString(), QStringLiteral("prop"));
        for (const char* name : {"resourcetype", "displayname", "getetag", "getcontenttype",
                                 "current-user-principal", "sync-token"}) {
            emptyElement(writer, kDav, QString::fromLatin1(name));
        }
        emptyElement(writer, kCardDav, QStringLiteral("addressbook-home-set"));
        writer.writeEndElement();
    });
}

QByteArray multigetBody(const QStringList& hrefs) {
    return body(QStringLiteral("addressbook-multiget"), kCardDav, [&](QXmlStreamWriter& writer) {
        writer.writeStartElement(kDav.toString(), QStringLiteral("prop"));
        emptyElement(writer, kDav, QStringLiteral("getetag"));
        emptyElement(writer, kCardDav, QStringLiteral("address-data"));
        writer.writeEndElement();
        // One href element per entry in the given order; an empty list gives a multiget with no
        // hrefs.
        for (const QString& href : hrefs) {
            writer.writeTextElement(kDav.toString(), QStringLiteral("href"), href);
        }
    });
}

QByteArray syncCollectionBody(const QString& syncToken) {
    return body(QStringLiteral("sync-collection"), kDav, [&](QXmlStreamWriter& writer) {
        // An empty token is written as an empty sync-token element.
        writer.writeTextElement(kDav.toString(), QStringLiteral("sync-token"), syncToken);
        // Level 1 asks for the direct members of the collection only.
        writer.writeTextElement(kDav.toString(), QStringLiteral("sync-level"), QStringLiteral("1"));
        writer.writeStartElement(kDav.toString(), QStringLiteral("prop"));
        emptyElement(writer, kDav, QStringLiteral("getetag"));
        writer.writeEndElement();
    });
}

int statusCodeOf(const QString& statusLine) {
    // Example: "HTTP/1.1 404 Not Found" splits into four parts and gives 404; "HTTP/1.1" alone or
    // "HTTP/1.1 abc" gives 0. SkipEmptyParts tolerates doubled spaces.
    const QStringList parts = statusLine.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2) return 0;
    bool ok = false;
    const int code = parts[1].toInt(&ok);
    return ok ? code : 0;
}

}  // namespace qf::carddav
