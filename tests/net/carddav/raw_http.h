// A second, plain HTTP client for the tests: what another program working on the same
// address book would send, with its own Basic login.
#pragma once

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <string>

namespace qf::testing {

struct RawAnswer {
    int status = 0;
    QByteArray body;
    QByteArray etag;
};

inline RawAnswer rawRequest(const QByteArray& method, const QUrl& url, const std::string& body = {},
                            const QList<QPair<QByteArray, QByteArray>>& headers = {},
                            const QByteArray& login = "alice:secret") {
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Basic " + login.toBase64());
    if (!body.empty()) request.setRawHeader("Content-Type", "text/vcard; charset=utf-8");
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    QNetworkReply* reply =
        manager.sendCustomRequest(request, method, QByteArray::fromStdString(body));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    RawAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->readAll(), reply->rawHeader("ETag")};
    delete reply;
    return answer;
}

}  // namespace qf::testing
