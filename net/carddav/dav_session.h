// One connection to a CardDAV server: requests over QNetworkAccessManager with the user's
// credentials (Basic or Digest through QAuthenticator), the system's certificates, a timeout,
// a cap on what an answer may weigh, redirects followed only within the server, and cancel.
// Failures come back as values the caller words.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace qf::carddav {

enum class Failure {
    none,
    cancelled,
    wrongPassword,         // the server refused the user name and password
    needsUser,             // the server asks for a login and no user name was given
    noPassword,            // the server asks for a password and none could be had
    notAddressBook,        // no address book at that address
    unreachable,           // no connection (refused, unknown host, closed mid-answer)
    untrustedCertificate,  // TLS certificate not trusted: fingerprint says which
    timeout,               // no progress for the timeout
    plainHttpToOtherHost,  // http:// to another machine and the caller did not allow it
    redirectedElsewhere,   // the server sent the client to another server: url says where
    tooLarge,              // an answer larger than the cap
    badAnswer,             // an answer the client cannot read: detail says why
    serverError,           // an HTTP status the step cannot go on after: status says which
    badAddress,            // not an http:// or https:// address, or one with a password in it
};

struct Problem {
    Failure kind = Failure::none;
    int status = 0;       // the HTTP status, where one came
    QUrl url;             // the address asked (no user part), or where a redirect pointed
    QString detail;       // the system's or the server's words, when they add something
    QString fingerprint;  // SHA-256 of an untrusted certificate, "AB:CD:..."

    bool failed() const { return kind != Failure::none; }
};

// An English sentence for a problem, for the command line and the debug console.
QString describe(const Problem& problem);

struct Connection {
    QString user;
    // Asked once, when the server first asks for a login; none when there is no password.
    std::function<std::optional<QString>()> password;
    // Plain http:// to a host other than this machine sends the password readable: only when
    // the user said so.
    bool allowPlainHttp = false;
    // SHA-256 fingerprints ("AB:CD:...", any case) of certificates the user chose to trust.
    QStringList trustedCertificates;
    int timeoutMs = 30000;
    qint64 maxAnswerBytes = qint64(64) << 20;
};

struct HttpAnswer {
    int status = 0;  // 0 when no HTTP answer came (problem says why)
    QByteArray body;
    QByteArray etag;  // the ETag header
    QString reason;   // the status line's words
    QUrl url;         // the address that answered, after redirects within the server
    Problem problem;  // a failure before or instead of an answer; also set for 401
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

class DavSession {
  public:
    explicit DavSession(Connection connection);
    ~DavSession();
    DavSession(const DavSession&) = delete;
    DavSession& operator=(const DavSession&) = delete;

    // The failure for an address the session will not send a login to (plain http:// to
    // another machine unless allowed, a user part in the address, not http or https).
    Problem checkAddress(const QUrl& url) const;

    // Sends one request and calls done once with what came back (also when cancelled).
    void send(const QByteArray& method, const QUrl& url, const Headers& headers,
              const QByteArray& body, std::function<void(HttpAnswer)> done);

    // Aborts every request in flight; each one's done gets a cancelled problem.
    void cancel();

    // Another login for the requests from now on, after the server refused the one before:
    // the password is not asked for again (none: no password), and what the network layer
    // remembers of the old login is forgotten.
    void setLogin(const QString& user, std::optional<QString> password);
    // Trusts the certificate with this SHA-256 fingerprint from now on, beside those before.
    void trust(const QString& fingerprint);

    // The requests sent so far (redirects and repeats after a login challenge not counted
    // apart), for the benchmarks.
    int requestCount() const { return requests_; }

    const Connection& connection() const { return connection_; }

  private:
    struct Request;
    void start(std::shared_ptr<Request> request);
    void finished(const std::shared_ptr<Request>& request);
    void authenticate(QNetworkReply* reply, class QAuthenticator* authenticator);

    Connection connection_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QList<std::shared_ptr<Request>> inFlight_;
    std::optional<QString> password_;
    bool passwordAsked_ = false;
    int requests_ = 0;
};

// True for a host that is this machine (localhost, 127.0.0.0/8, ::1).
bool isThisMachine(const QString& host);

// Scheme, host and port alike.
bool sameServer(const QUrl& a, const QUrl& b);

}  // namespace qf::carddav
