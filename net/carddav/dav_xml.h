// The WebDAV and CardDAV XML that the client sends and reads. Answers are read with
// QXmlStreamReader, which never fetches external entities; an answer that carries a DTD is
// refused before anything in it is expanded, and nesting is capped.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qf::carddav {

// The properties of one resource that the client reads, from the propstat elements whose
// status is a success.
struct DavProperties {
    QString etag;
    QString displayName;
    QString syncToken;
    QString contentType;
    bool collection = false;
    bool addressBook = false;
    QString principal;  // current-user-principal's href
    QString homeSet;    // addressbook-home-set's href (the first one)
    std::optional<QString> addressData;
};

// One response element of a multistatus.
struct DavResponse {
    QString href;
    int status = 0;  // the response's own status (a removal in a sync report); 0 when none
    DavProperties properties;
};

struct Multistatus {
    std::vector<DavResponse> responses;
    QString syncToken;  // the report's new sync token, when it has one
};

// Reads a multistatus answer; none (and a reason in error) when it is not one, is not well
// formed, carries a DTD or nests too deep.
std::optional<Multistatus> parseMultistatus(const QByteArray& xml, QString* error);

// PROPFIND for the properties discovery and listing read.
QByteArray propfindBody();
// addressbook-multiget of the given hrefs (paths, percent-encoded), with address data.
QByteArray multigetBody(const QStringList& hrefs);
// sync-collection from the given token (empty: everything), asking for ETags only.
QByteArray syncCollectionBody(const QString& syncToken);

// The status code of a "HTTP/1.1 200 OK" status line; 0 when it cannot be read.
int statusCodeOf(const QString& statusLine);

}  // namespace qf::carddav
