// A client of one CardDAV server (RFC 6352): finds the user's address books, loads every card
// of one with its href and ETag, saves only what changed (conditional on the ETag each change
// was based on), and brings in others' changes with sync-collection (RFC 6578) or, on a
// server without it, by comparing ETags. Every call is asynchronous and answers once.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "carddav/dav_session.h"
#include "carddav/dav_xml.h"

namespace qf::carddav {

struct AddressBook {
    QUrl url;
    QString name;  // the display name; empty when the server gives none
};

// A card as the server holds it. href is the path of its resource, as QUrl shows it.
struct RemoteCard {
    QString href;
    QByteArray etag;
    std::string text;
};

// A resource of an address book as listed: where it is and its ETag.
struct Listed {
    QString href;
    QByteArray etag;
};

struct DiscoveryResult {
    std::vector<AddressBook> books;
    Problem problem;
};

struct ListResult {
    AddressBook book;
    std::vector<Listed> cards;
    QString syncToken;  // empty when the server keeps none
    Problem problem;
};

struct LoadResult {
    AddressBook book;
    std::vector<RemoteCard> cards;
    QString syncToken;
    Problem problem;
};

struct FetchResult {
    std::vector<RemoteCard> cards;
    std::vector<QString> missing;  // hrefs the server no longer has
    Problem problem;
};

enum class ChangeKind { create, update, remove };

// One change to send. A new card names its resource (href relative to the address book, or
// a path); an update or removal is conditional on etag, the version it was based on.
struct CardChange {
    ChangeKind kind = ChangeKind::update;
    QString href;
    QByteArray etag;
    std::string text;
};

enum class Outcome {
    saved,      // the server took it
    conflict,   // the card changed or went on the server: server holds its version (none:
                // deleted there); nothing was overwritten
    refused,    // the server refused it for another reason: reason says why
    failed,     // no answer (problem says why): the card may or may not have been saved
    cancelled,  // not sent, or its answer did not come before the cancel
};

struct ChangeResult {
    Outcome outcome = Outcome::cancelled;
    QString href;                      // the card's path on the server
    QByteArray etag;                   // its new ETag after saved; empty when not told
    std::optional<RemoteCard> server;  // the server's version, after a conflict
    int status = 0;
    QString reason;  // the server's status line words for a refusal
    Problem problem;
};

struct SaveResult {
    std::vector<ChangeResult> changes;  // in the order of the changes given
    Problem problem;                    // the first failure of the connection, if any
};

// What the caller knows of an address book: the sync token of its last load or refresh and
// the ETag of every card it holds, by href.
struct SyncState {
    QString syncToken;
    std::map<QString, QByteArray> etags;
};

struct RefreshResult {
    std::vector<RemoteCard> changed;  // added or changed by others since
    std::vector<QString> removed;     // hrefs removed by others since
    QString syncToken;                // the token to keep for the next refresh
    bool bySyncToken = false;         // false: found by comparing ETags
    Problem problem;
};

class CardDavClient {
  public:
    explicit CardDavClient(Connection connection);
    ~CardDavClient();
    CardDavClient(const CardDavClient&) = delete;
    CardDavClient& operator=(const CardDavClient&) = delete;

    // Finds the address books from a server address (RFC 6764 well-known address, the user's
    // principal, its address book home) or takes the address of an address book itself.
    void discover(const QUrl& start, std::function<void(DiscoveryResult)> done);
    // Lists an address book's cards with their ETags, and its sync token and name.
    void list(const QUrl& book, std::function<void(ListResult)> done);
    // Fetches cards by href with addressbook-multiget, in batches.
    void fetch(const QUrl& book, const std::vector<QString>& hrefs,
               std::function<void(FetchResult)> done);
    // list, then fetch of every card.
    void load(const QUrl& book, std::function<void(LoadResult)> done);
    // Sends the changes; a 412 (or a 404 for an update) fetches the server's version.
    void save(const QUrl& book, const std::vector<CardChange>& changes,
              std::function<void(SaveResult)> done);
    // Others' changes since known.
    void refresh(const QUrl& book, const SyncState& known, std::function<void(RefreshResult)> done);

    // Ends what is in flight; each call answers with a cancelled problem (a save: every
    // change whose answer had not come is cancelled).
    void cancel();

    // Called as cards arrive (a load, a fetch) or as changes are answered (a save): how many
    // of how many.
    std::function<void(qsizetype done, qsizetype total)> onProgress;
    // How many cards one multiget asks for.
    int batchSize = 100;

    int requestCount() const { return session_.requestCount(); }
    DavSession& session() { return session_; }

  private:
    struct Fetch;
    struct Save;
    void fetchNext(const std::shared_ptr<Fetch>& fetch);
    void propfind(const QUrl& url, int depth,
                  std::function<void(Problem, std::optional<Multistatus>, QUrl)> done);
    void discoverAt(const QUrl& url, bool wellKnown, std::function<void(DiscoveryResult)> done);
    void examine(const Multistatus& found, const QUrl& at,
                 std::function<void(DiscoveryResult)> done);
    void listHome(const QUrl& home, std::function<void(DiscoveryResult)> done);
    void listByPropfind(const QUrl& book, ListResult result, std::function<void(ListResult)> done);
    void syncFrom(const QUrl& book, const SyncState& known, QString token, int round,
                  std::shared_ptr<RefreshResult> result, std::vector<QString> toFetch,
                  std::function<void(RefreshResult)> done);
    void refreshByEtags(const QUrl& book, const SyncState& known,
                        std::function<void(RefreshResult)> done);
    void fetchChanged(const QUrl& book, std::shared_ptr<RefreshResult> result,
                      const std::vector<QString>& hrefs, std::function<void(RefreshResult)> done);

    DavSession session_;
};

// The path an href names (as QUrl shows it), resolved against base; empty when it points to another
// server.
QString hrefPath(const QUrl& base, const QString& href);
// base with its path replaced by one that hrefPath gave.
QUrl withPath(const QUrl& base, const QString& path);

// Runs the event loop until start's callback has answered, and returns the answer: for
// the command line and the tests.
template <typename Result, typename Start>
Result waitFor(Start start);

}  // namespace qf::carddav

#include "carddav/carddav_client_wait.h"
