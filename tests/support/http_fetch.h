// One HTTP request with Qt Network, waited for: what the tests of the phone server ask of it
// as a phone would. Never through a proxy, so that 127.0.0.1 means this computer.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

namespace qf::testing {

struct Fetched {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;  // 0 when no answer came
    QByteArray body;
    QByteArray contentType;
    QByteArray contentDisposition;
    QByteArray contentLength;
    QByteArray allow;
};

inline Fetched fetch(const QUrl& url, const QByteArray& method = "GET") {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    std::unique_ptr<QNetworkReply> reply(
        method == "GET"    ? manager.get(request)
        : method == "HEAD" ? manager.head(request)
                           : manager.sendCustomRequest(request, method, QByteArray("x=1")));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished()) finished.wait(20000);
    Fetched fetched;
    fetched.error = reply->error();
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    fetched.body = reply->readAll();
    fetched.contentType = reply->rawHeader("Content-Type");
    fetched.contentDisposition = reply->rawHeader("Content-Disposition");
    fetched.contentLength = reply->rawHeader("Content-Length");
    fetched.allow = reply->rawHeader("Allow");
    return fetched;
}

// The same URL with another path.
inline QUrl withPath(QUrl url, const QString& path) {
    url.setPath(path);
    return url;
}

}  // namespace qf::testing
