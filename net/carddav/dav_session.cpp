/*
 * Sends HTTP requests for the CardDAV client through one QNetworkAccessManager and turns each
 * reply into an HttpAnswer. send checks the address and builds a Request, start issues it and
 * wires its size, certificate and finished handlers, and finished either restarts the same Request
 * for a redirect within the server or calls done exactly once. authenticate answers the manager's
 * login challenges for whichever in-flight request matches the reply. inFlight_ holds every
 * Request between start and finished, and the password, asked for once, is shared by all requests
 * of the session.
 */
#include "carddav/dav_session.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

#if QT_CONFIG(ssl)
#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslError>
#endif

namespace qf::carddav {

namespace {

// At most five redirects are followed per request; a sixth redirect answer is reported as
// redirectedElsewhere, pointing at its target.
constexpr int kMaxRedirects = 5;

// Every request URL and every problem URL passes through here, so neither carries a user name or
// password part.
QUrl withoutUserInfo(QUrl url) {
    url.setUserInfo(QString());
    return url;
}

// 304 is not in the list, so a Not Modified answer comes back as an ordinary answer.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// One request's state across its attempts: start replaces reply and resets received, challenges
// and loginFailure on each attempt, while redirects and cancelled persist across redirects.
// fingerprint is set by the TLS error handler.
struct DavSession::Request {
    QByteArray method;
    QUrl url;
    Headers headers;
    QByteArray body;
    std::function<void(HttpAnswer)> done;
    QNetworkReply* reply = nullptr;
    QByteArray received;
    int redirects = 0;
    int challenges = 0;
    bool cancelled = false;
    bool tooLarge = false;
    Failure loginFailure = Failure::none;
    QString fingerprint;
};

QString describe(const Problem& problem) {
    const QString where = problem.url.toDisplayString(QUrl::RemoveUserInfo);
    QString text;
    switch (problem.kind) {
        case Failure::none:
            return QString();
        case Failure::cancelled:
            return QStringLiteral("Cancelled");
        case Failure::wrongPassword:
            text = QStringLiteral("The server refused the user name or password");
            break;
        case Failure::needsUser:
            text = QStringLiteral("The server asks for a login; give a user name");
            break;
        case Failure::noPassword:
            text = QStringLiteral("The server asks for a password and none was given");
            break;
        case Failure::notAddressBook:
            text = QStringLiteral("There is no address book at this address");
            break;
        case Failure::unreachable:
            text = QStringLiteral("The server cannot be reached");
            break;
        case Failure::untrustedCertificate:
            text =
                QStringLiteral("The server's certificate is not trusted (SHA-256 fingerprint %1)")
                    .arg(problem.fingerprint);
            break;
        case Failure::timeout:
            text = QStringLiteral("The server did not answer in time");
            break;
        case Failure::plainHttpToOtherHost:
            text = QStringLiteral(
                "This address is plain http:// on another machine: the password would travel "
                "readable");
            break;
        case Failure::redirectedElsewhere:
            return QStringLiteral("The server sent the request on to another server: %1")
                .arg(where);
        case Failure::tooLarge:
            text = QStringLiteral("The server's answer is too large");
            break;
        case Failure::badAnswer:
            text = QStringLiteral("The server's answer cannot be read");
            break;
        case Failure::serverError:
            text = QStringLiteral("The server answered with status %1").arg(problem.status);
            break;
        case Failure::badAddress:
            text = QStringLiteral("This is not an address the client can use");
            break;
    }
    if (!problem.detail.isEmpty()) text += QStringLiteral(" (") + problem.detail + u')';
    if (!where.isEmpty()) text += QStringLiteral(": ") + where;
    return text;
}

bool isThisMachine(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool sameServer(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& url) {
        return url.port(
            url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

DavSession::DavSession(Connection connection)
    : connection_(std::move(connection)), manager_(std::make_unique<QNetworkAccessManager>()) {
    // One connection for the manager; every reply's challenge is routed to authenticate, which
    // finds the request by its reply.
    QObject::connect(manager_.get(), &QNetworkAccessManager::authenticationRequired, manager_.get(),
                     [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                         authenticate(reply, authenticator);
                     });
}

DavSession::~DavSession() {
    // Nobody waits for these any more: end them without calling back.
    for (const std::shared_ptr<Request>& request : std::as_const(inFlight_)) {
        // Disconnected first so that the abort does not reach finished and call back into a
        // session being destroyed.
        QObject::disconnect(request->reply, nullptr, nullptr, nullptr);
        request->reply->abort();
        delete request->reply;
    }
}

// Checked in order: unusable URL or scheme, then a password in the address, then plain http to
// another host. A user name without a password passes and is stripped in send.
Problem DavSession::checkAddress(const QUrl& url) const {
    Problem problem;
    problem.url = withoutUserInfo(url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        problem.kind = Failure::badAddress;
    } else if (!url.password().isEmpty()) {
        problem.kind = Failure::badAddress;
        problem.detail = QStringLiteral("it holds a password");
    } else if (scheme == u"http" && !isThisMachine(url.host()) && !connection_.allowPlainHttp) {
        problem.kind = Failure::plainHttpToOtherHost;
    }
    return problem;
}

void DavSession::send(const QByteArray& method, const QUrl& url, const Headers& headers,
                      const QByteArray& body, std::function<void(HttpAnswer)> done) {
    // A refused address is answered synchronously, before send returns, and is not counted in
    // requests_.
    if (const Problem problem = checkAddress(url); problem.failed()) {
        HttpAnswer answer;
        answer.url = problem.url;
        answer.problem = problem;
        done(std::move(answer));
        return;
    }
    auto request = std::make_shared<Request>();
    request->method = method;
    request->url = withoutUserInfo(url);
    request->headers = headers;
    request->body = body;
    request->done = std::move(done);
    // Counted once per send; restarts for redirects go straight to start.
    ++requests_;
    start(std::move(request));
}

void DavSession::start(std::shared_ptr<Request> request) {
    QNetworkRequest networkRequest(request->url);
    // Redirects are handled manually so that finished can refuse one to another server before any
    // login is sent there.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setTransferTimeout(connection_.timeoutMs);
    for (const auto& [name, value] : std::as_const(request->headers)) {
        networkRequest.setRawHeader(name, value);
    }
    request->received.clear();
    request->challenges = 0;
    request->loginFailure = Failure::none;
    QNetworkReply* reply =
        manager_->sendCustomRequest(networkRequest, request->method, request->body);
    request->reply = reply;
    inFlight_.append(request);
    const qint64 cap = connection_.maxAnswerBytes;
    // A declared Content-Length above the cap aborts before the body is read; the readyRead check
    // below covers answers without a length.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [request, reply, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap) {
            request->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [request, reply, cap] {
        request->received += reply->readAll();
        if (request->received.size() > cap) {
            request->tooLarge = true;
            // The partial body is dropped at once; finished reports tooLarge from the flag, not
            // from the data.
            request->received.clear();
            reply->abort();
        }
    });
#if QT_CONFIG(ssl)
    // A copy taken at start, so trust() affects only requests started after it.
    const QStringList trusted = connection_.trustedCertificates;
    QObject::connect(
        reply, &QNetworkReply::sslErrors, reply,
        [request, reply, trusted](const QList<QSslError>& errors) {
            // Errors are ignored only when the certificate's SHA-256 fingerprint, colon-separated
            // upper hex, matches a trusted one; otherwise the handshake fails and finished reports
            // the recorded fingerprint.
            QSslCertificate certificate = errors.value(0).certificate();
            if (certificate.isNull()) {
                certificate = reply->sslConfiguration().peerCertificate();
            }
            request->fingerprint = QString::fromLatin1(
                certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
            for (const QString& fingerprint : trusted) {
                if (!certificate.isNull() &&
                    fingerprint.compare(request->fingerprint, Qt::CaseInsensitive) == 0) {
                    reply->ignoreSslErrors(errors);
                    return;
                }
            }
        });
#endif
    QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                     [this, request] { finished(request); });
}

// Marking the password as asked stops connection_.password from being called later; clearing the
// access cache drops credentials the manager has cached.
void DavSession::setLogin(const QString& user, std::optional<QString> password) {
    connection_.user = user;
    password_ = std::move(password);
    passwordAsked_ = true;
    manager_->clearAccessCache();
}

void DavSession::trust(const QString& fingerprint) {
    if (!connection_.trustedCertificates.contains(fingerprint, Qt::CaseInsensitive))
        connection_.trustedCertificates << fingerprint;
}

void DavSession::authenticate(QNetworkReply* reply, QAuthenticator* authenticator) {
    std::shared_ptr<Request> request;
    // A reply not in inFlight_ gets no credentials, and the manager then ends it with 401.
    for (const std::shared_ptr<Request>& candidate : std::as_const(inFlight_)) {
        if (candidate->reply == reply) request = candidate;
    }
    if (!request) return;
    // A second challenge for the same request: the login given was refused. Leaving the
    // authenticator as it is ends the request with 401.
    if (++request->challenges > 1) {
        request->loginFailure = Failure::wrongPassword;
        return;
    }
    if (connection_.user.isEmpty()) {
        request->loginFailure = Failure::needsUser;
        return;
    }
    // The password callback runs at most once per session; a none answer makes every later
    // challenge fail with noPassword until setLogin.
    if (!passwordAsked_) {
        passwordAsked_ = true;
        if (connection_.password) password_ = connection_.password();
    }
    if (!password_) {
        request->loginFailure = Failure::noPassword;
        return;
    }
    authenticator->setUser(connection_.user);
    authenticator->setPassword(*password_);
}

void DavSession::finished(const std::shared_ptr<Request>& request) {
    QNetworkReply* reply = request->reply;
    inFlight_.removeOne(request);
    reply->deleteLater();

    HttpAnswer answer;
    answer.url = request->url;
    Problem& problem = answer.problem;
    problem.url = request->url;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: a cancel wins over the size cap, and both win over whatever status the
    // aborted reply carries.
    if (request->cancelled) {
        problem.kind = Failure::cancelled;
    } else if (request->tooLarge) {
        problem.kind = Failure::tooLarge;
    } else if (status == 0) {
        switch (reply->error()) {
            case QNetworkReply::TimeoutError:
            // Aborts from cancel and the size cap are already caught by the flags above, so a
            // remaining canceled error is reported as a timeout.
            case QNetworkReply::OperationCanceledError:
                problem.kind = Failure::timeout;
                break;
            case QNetworkReply::SslHandshakeFailedError:
                // An empty fingerprint means no certificate error was seen, so the handshake
                // failed for some other reason.
                problem.kind = request->fingerprint.isEmpty() ? Failure::unreachable
                                                              : Failure::untrustedCertificate;
                problem.fingerprint = request->fingerprint;
                break;
            default:
                problem.kind = Failure::unreachable;
                break;
        }
        if (problem.kind != Failure::untrustedCertificate) problem.detail = reply->errorString();
    } else {
        answer.status = status;
        // readyRead may already have moved part of the body into received, so the rest is appended
        // to it.
        answer.body = request->received + reply->readAll();
        answer.etag = reply->rawHeader("ETag");
        answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (isRedirect(status)) {
            const QByteArray location = reply->rawHeader("Location");
            const QUrl target = request->url.resolved(QUrl::fromEncoded(location));
            if (!location.isEmpty() && target.isValid() && sameServer(target, request->url) &&
                request->redirects < kMaxRedirects) {
                ++request->redirects;
                request->url = target;
                start(request);
                return;
            }
            // An empty Location becomes serverError; an unreadable, other-server or over-limit
            // target becomes redirectedElsewhere with that target.
            problem.kind = location.isEmpty() ? Failure::serverError : Failure::redirectedElsewhere;
            problem.status = status;
            problem.url = withoutUserInfo(target);
        } else if (status == 401) {
            // A failure recorded during authenticate wins; without one, an empty user name means
            // needsUser and otherwise wrongPassword. Other statuses such as 404 or 500 leave
            // problem unset for the caller to judge by status.
            problem.kind = request->loginFailure != Failure::none ? request->loginFailure
                           : connection_.user.isEmpty()           ? Failure::needsUser
                                                                  : Failure::wrongPassword;
            problem.status = status;
        }
    }
    request->done(std::move(answer));
}

void DavSession::cancel() {
    // abort can lead to finished, which removes from inFlight_, so the loop runs over a copy.
    const QList<std::shared_ptr<Request>> requests = inFlight_;
    for (const std::shared_ptr<Request>& request : requests) {
        request->cancelled = true;
        request->reply->abort();
    }
}

}  // namespace qf::carddav
