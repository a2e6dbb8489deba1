/*
 * A CardDAV client built on an HTTP session. It finds address books on a server, lists and fetches
 * their cards, saves changes with conditional requests and refreshes a known copy from a sync
 * token or by comparing etags. Every operation is asynchronous: it sends through session_ and goes
 * on in the answer's callback, often chaining another request from there. State that has to
 * outlive one callback, such as a fetch across batches, a save of many changes or a refresh across
 * sync rounds, sits behind a shared_ptr that each pending callback holds a copy of. Each operation
 * reports exactly once through its done function.
 */
#include "carddav/carddav_client.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace qf::carddav {

namespace {

// Content-Type of every PROPFIND and REPORT body sent below.
const QByteArray kXmlType = QByteArrayLiteral("application/xml; charset=utf-8");
// A sync report may answer in parts (507 on the address book); this many parts at most.
constexpr int kMaxSyncRounds = 50;

// Chops every trailing slash but keeps a lone "/": "/dav/book//" becomes "/dav/book", and "/"
// stays "/".
QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

// Servers may name a collection with or without its final slash, so "/a/" and "/a" count as the
// same path.
bool samePath(const QString& a, const QString& b) {
    return withoutTrailingSlash(a) == withoutTrailingSlash(b);
}

// Collection URLs are kept ending in "/": "/dav/book" becomes "/dav/book/", and an empty path
// becomes "/".
QUrl asFolder(QUrl url) {
    QString path = url.path(QUrl::PrettyDecoded);
    if (!path.endsWith(u'/')) url.setPath(path + u'/', QUrl::TolerantMode);
    return url;
}

// A status of 0 means no HTTP status goes with the problem, as for unparseable answers.
Problem problemOf(Failure kind, const QUrl& url, int status = 0, QString detail = {}) {
    Problem problem;
    problem.kind = kind;
    problem.url = url;
    problem.status = status;
    problem.detail = std::move(detail);
    return problem;
}

// The percent-encoded form of a path, as it goes into a multiget body.
QString encodedPath(const QUrl& base, const QString& path) {
    return withPath(base, path).path(QUrl::FullyEncoded);
}

}  // namespace

QString hrefPath(const QUrl& base, const QString& href) {
    const QUrl resolved = base.resolved(QUrl(href));
    if (!sameServer(resolved, base)) return QString();
    return resolved.path(QUrl::PrettyDecoded);
}

// Keeps base's scheme, host and port but replaces the path, and drops query and fragment so they
// are not carried over to every resource URL.
QUrl withPath(const QUrl& base, const QString& path) {
    QUrl url = base;
    url.setPath(path, QUrl::TolerantMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// State of one fetch across its batches. next is the index of the first href not yet asked for,
// and result collects cards and missing paths until done is called once.
struct CardDavClient::Fetch {
    QUrl book;
    std::vector<QString> hrefs;
    std::size_t next = 0;
    FetchResult result;
    std::function<void(FetchResult)> done;
};

// State of one save. open counts changes whose outcome is still pending, and done fires when it
// reaches zero.
struct CardDavClient::Save {
    SaveResult result;
    std::size_t open = 0;
    std::function<void(SaveResult)> done;
};

CardDavClient::CardDavClient(Connection connection) : session_(std::move(connection)) {}

CardDavClient::~CardDavClient() = default;

// Cancelled requests come back as Failure::cancelled, which save records as Outcome::cancelled.
void CardDavClient::cancel() { session_.cancel(); }

// The callback gets the problem, the parsed multistatus and the answer's URL, which callers
// resolve hrefs against. The multistatus is present only when the problem has not failed. 403,
// 404, 405 and 501 mean the address is not a DAV collection, any other non-207 status is a server
// error, and an unparseable body is badAnswer.
void CardDavClient::propfind(const QUrl& url, int depth,
                             std::function<void(Problem, std::optional<Multistatus>, QUrl)> done) {
    const Headers headers = {{"Depth", QByteArray::number(depth)}, {"Content-Type", kXmlType}};
    session_.send(
        "PROPFIND", url, headers, propfindBody(), [done = std::move(done)](HttpAnswer answer) {
            if (answer.problem.failed()) return done(answer.problem, std::nullopt, answer.url);
            if (answer.status != 207) {
                const bool absent = answer.status == 404 || answer.status == 405 ||
                                    answer.status == 403 || answer.status == 501;
                return done(problemOf(absent ? Failure::notAddressBook : Failure::serverError,
                                      answer.url, answer.status, answer.reason),
                            std::nullopt, answer.url);
            }
            QString error;
            std::optional<Multistatus> found = parseMultistatus(answer.body, &error);
            if (!found) {
                return done(problemOf(Failure::badAnswer, answer.url, 0, error), std::nullopt,
                            answer.url);
            }
            done(Problem{}, std::move(found), answer.url);
        });
}

void CardDavClient::discover(const QUrl& start, std::function<void(DiscoveryResult)> done) {
    QUrl url = start;
    if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
    // The address is checked before any request, and a refusal ends discovery with no books.
    if (const Problem problem = session_.checkAddress(url); problem.failed()) {
        return done(DiscoveryResult{{}, problem});
    }
    // A server's bare address: its well-known CardDAV address first (RFC 6764).
    discoverAt(url, url.path() == u"/", std::move(done));
}

void CardDavClient::discoverAt(const QUrl& url, bool wellKnown,
                               std::function<void(DiscoveryResult)> done) {
    // The well-known path replaces the whole path of url, keeping its server.
    const QUrl asked = wellKnown ? withPath(url, QStringLiteral("/.well-known/carddav")) : url;
    propfind(
        asked, 0,
        [this, url, wellKnown, done = std::move(done)](
            const Problem& problem, std::optional<Multistatus> found, const QUrl& at) mutable {
            // looked means the answer parsed and held at least one response. When it is false, the
            // || below never dereferences found.
            const bool looked = !problem.failed() && found && !found->responses.empty();
            if (wellKnown && (!looked || (found->responses.front().properties.principal.isEmpty() &&
                                          found->responses.front().properties.homeSet.isEmpty()))) {
                // Only these failure kinds fall back to the plain address; any other ends
                // discovery at once. The retry passes wellKnown false, so there is at most one
                // fallback.
                if (problem.failed() && problem.kind != Failure::notAddressBook &&
                    problem.kind != Failure::serverError && problem.kind != Failure::badAnswer &&
                    problem.kind != Failure::redirectedElsewhere) {
                    return done(DiscoveryResult{{}, problem});
                }
                return discoverAt(url, false, std::move(done));
            }
            // Reached either with wellKnown false, or after a well-known answer that named a
            // principal or home set.
            if (problem.failed()) return done(DiscoveryResult{{}, problem});
            if (!looked) {
                return done(DiscoveryResult{{}, problemOf(Failure::notAddressBook, at)});
            }
            examine(*found, at, std::move(done));
        });
}

// Only the first response is read, in this order of preference. If the address is itself an
// address book, it is the single result. If it has a home set, that is listed. If it has a
// principal, the principal is asked for its home set, which is then listed. With none of these,
// the address itself is listed as a home. A home set or principal on another server ends discovery
// with redirectedElsewhere and the resolved URL.
void CardDavClient::examine(const Multistatus& found, const QUrl& at,
                            std::function<void(DiscoveryResult)> done) {
    const DavResponse& self = found.responses.front();
    const DavProperties& properties = self.properties;
    if (properties.addressBook) {
        const QString path = hrefPath(at, self.href);
        // If the href resolves to another server, the address the answer came from stands in for
        // it.
        const QUrl url = asFolder(path.isEmpty() ? at : withPath(at, path));
        return done(DiscoveryResult{{AddressBook{url, properties.displayName}}, {}});
    }
    if (!properties.homeSet.isEmpty()) {
        const QString path = hrefPath(at, properties.homeSet);
        if (path.isEmpty()) {
            return done(DiscoveryResult{
                {},
                problemOf(Failure::redirectedElsewhere, at.resolved(QUrl(properties.homeSet)))});
        }
        return listHome(withPath(at, path), std::move(done));
    }
    if (!properties.principal.isEmpty()) {
        const QString path = hrefPath(at, properties.principal);
        if (path.isEmpty()) {
            return done(DiscoveryResult{
                {},
                problemOf(Failure::redirectedElsewhere, at.resolved(QUrl(properties.principal)))});
        }
        const QUrl principal = withPath(at, path);
        return propfind(
            principal, 0,
            [this, done = std::move(done)](const Problem& problem, std::optional<Multistatus> found,
                                           const QUrl& at) mutable {
                // Without a failed problem, propfind always hands over a multistatus, so found is
                // safe to dereference.
                if (problem.failed()) return done(DiscoveryResult{{}, problem});
                if (found->responses.empty() ||
                    found->responses.front().properties.homeSet.isEmpty()) {
                    return done(DiscoveryResult{{}, problemOf(Failure::notAddressBook, at)});
                }
                const QString home = hrefPath(at, found->responses.front().properties.homeSet);
                if (home.isEmpty()) {
                    return done(DiscoveryResult{{}, problemOf(Failure::notAddressBook, at)});
                }
                listHome(withPath(at, home), std::move(done));
            });
    }
    // No principal and no home: the address may be a home itself.
    listHome(at, std::move(done));
}

void CardDavClient::listHome(const QUrl& home, std::function<void(DiscoveryResult)> done) {
    // Depth 1 returns the home and its children. Only responses marked addressBook on the same
    // server become books, and an empty list is reported as notAddressBook.
    propfind(asFolder(home), 1,
             [done = std::move(done)](const Problem& problem, std::optional<Multistatus> found,
                                      const QUrl& at) {
                 if (problem.failed()) return done(DiscoveryResult{{}, problem});
                 DiscoveryResult result;
                 for (const DavResponse& response : found->responses) {
                     if (!response.properties.addressBook) continue;
                     const QString path = hrefPath(at, response.href);
                     if (path.isEmpty()) continue;
                     result.books.push_back(AddressBook{asFolder(withPath(at, path)),
                                                        response.properties.displayName});
                 }
                 if (result.books.empty()) result.problem = problemOf(Failure::notAddressBook, at);
                 done(std::move(result));
             });
}

namespace {

// Reads the members of an address book from a multistatus: every resource but the book itself,
// collections and removed ones. True when the book itself was among the responses (a PROPFIND
// names it; a sync report does not).
bool readMembers(const Multistatus& found, const QUrl& at, ListResult& result) {
    // Responses are matched against this path without trailing slashes.
    const QString bookPath = at.path(QUrl::PrettyDecoded);
    bool sawBook = false;
    for (const DavResponse& response : found.responses) {
        const QString path = hrefPath(at, response.href);
        if (path.isEmpty()) continue;
        if (samePath(path, bookPath)) {
            sawBook = true;
            continue;
        }
        // A status of 0 is not filtered. Any status outside 200..299, such as the 404 of a removed
        // member in a sync report, drops the response.
        if (response.properties.collection ||
            (response.status != 0 && (response.status < 200 || response.status > 299))) {
            continue;
        }
        result.cards.push_back(Listed{path, response.properties.etag.toUtf8()});
    }
    return sawBook;
}

}  // namespace

// The target is read with Depth 0.
void CardDavClient::list(const QUrl& book, std::function<void(ListResult)> done) {
    // The book itself first (is it an address book, its name); then its members by a sync
    // report from nothing, which also gives the token to refresh from and which servers answer
    // faster than a PROPFIND of every member; a PROPFIND where there are no sync reports.
    propfind(asFolder(book), 0,
             [this, done = std::move(done)](const Problem& problem,
                                            std::optional<Multistatus> found, const QUrl& at) {
                 ListResult result;
                 result.book.url = at;
                 if (problem.failed()) {
                     result.problem = problem;
                     return done(std::move(result));
                 }
                 const QString bookPath = at.path(QUrl::PrettyDecoded);
                 const DavResponse* self = nullptr;
                 for (const DavResponse& response : found->responses) {
                     // When several responses match the book's path, the last one wins.
                     if (samePath(hrefPath(at, response.href), bookPath)) self = &response;
                 }
                 // With no path match, a lone response is taken as the book, for servers that name
                 // it in some other href form.
                 if (self == nullptr && found->responses.size() == 1) {
                     self = &found->responses.front();
                 }
                 if (self == nullptr || !self->properties.addressBook) {
                     result.problem = problemOf(Failure::notAddressBook, at);
                     return done(std::move(result));
                 }
                 result.book.name = self->properties.displayName;
                 // The PROPFIND's sync token is kept unless the sync report below gives its own.
                 result.syncToken = self->properties.syncToken;
                 const Headers headers = {{"Depth", "0"}, {"Content-Type", kXmlType}};
                 // The sync report is sent with an empty token, which asks for every member.
                 session_.send("REPORT", at, headers, syncCollectionBody(QString()),
                               [this, at, result = std::move(result),
                                done = std::move(done)](HttpAnswer answer) mutable {
                                   if (answer.problem.failed()) {
                                       result.problem = answer.problem;
                                       return done(std::move(result));
                                   }
                                   std::optional<Multistatus> members;
                                   // Error text is not wanted here, since a non-207 status or an
                                   // unparseable answer just falls back to PROPFIND.
                                   if (answer.status == 207)
                                       members = parseMultistatus(answer.body, nullptr);
                                   if (members) {
                                       readMembers(*members, at, result);
                                       if (!members->syncToken.isEmpty()) {
                                           result.syncToken = members->syncToken;
                                       }
                                       return done(std::move(result));
                                   }
                                   // The fallback keeps the name and sync token already gathered
                                   // in result.
                                   listByPropfind(at, std::move(result), std::move(done));
                               });
             });
}

void CardDavClient::listByPropfind(const QUrl& book, ListResult result,
                                   std::function<void(ListResult)> done) {
    // book is already a folder URL, and readMembers leaves out the book's own response.
    propfind(book, 1,
             [result = std::move(result), done = std::move(done)](
                 const Problem& problem, std::optional<Multistatus> found, const QUrl& at) mutable {
                 if (problem.failed()) {
                     result.problem = problem;
                 } else {
                     readMembers(*found, at, result);
                 }
                 done(std::move(result));
             });
}

void CardDavClient::fetch(const QUrl& book, const std::vector<QString>& hrefs,
                          std::function<void(FetchResult)> done) {
    // The state is shared, so each batch's callback keeps it alive until done runs.
    auto fetch = std::make_shared<Fetch>();
    fetch->book = asFolder(book);
    fetch->hrefs = hrefs;
    fetch->done = std::move(done);
    fetch->result.cards.reserve(hrefs.size());
    fetchNext(fetch);
}

void CardDavClient::fetchNext(const std::shared_ptr<Fetch>& fetch) {
    // Runs once every href has been asked for; an empty hrefs list finishes at once without a
    // request.
    if (fetch->next >= fetch->hrefs.size()) return fetch->done(std::move(fetch->result));
    // batchSize is used with a floor of 1. For example, 120 hrefs with batchSize 50 go out as
    // [0,50), [50,100) and [100,120).
    const std::size_t end = std::min(
        fetch->hrefs.size(), fetch->next + static_cast<std::size_t>(std::max(1, batchSize)));
    QStringList batch;
    // asked holds the batch's decoded paths. Answered ones are removed, and what is left
    // afterwards counts as missing.
    QSet<QString> asked;
    for (std::size_t i = fetch->next; i < end; ++i) {
        batch.append(encodedPath(fetch->book, fetch->hrefs[i]));
        asked.insert(fetch->hrefs[i]);
    }
    const Headers headers = {{"Depth", "1"}, {"Content-Type", kXmlType}};
    session_.send(
        "REPORT", fetch->book, headers, multigetBody(batch),
        [this, fetch, end, asked = std::move(asked)](HttpAnswer answer) mutable {
            FetchResult& result = fetch->result;
            if (answer.problem.failed()) {
                result.problem = answer.problem;
                return fetch->done(std::move(result));
            }
            if (answer.status != 207) {
                result.problem =
                    problemOf(Failure::serverError, answer.url, answer.status, answer.reason);
                return fetch->done(std::move(result));
            }
            QString error;
            const std::optional<Multistatus> found = parseMultistatus(answer.body, &error);
            if (!found) {
                result.problem = problemOf(Failure::badAnswer, answer.url, 0, error);
                return fetch->done(std::move(result));
            }
            for (const DavResponse& response : found->responses) {
                const QString path = hrefPath(fetch->book, response.href);
                // remove fails for paths outside this batch and for repeats, so each requested
                // card is counted at most once.
                if (!asked.remove(path)) continue;
                if (!response.properties.addressData || response.status == 404) {
                    result.missing.push_back(path);
                    continue;
                }
                result.cards.push_back(RemoteCard{path, response.properties.etag.toUtf8(),
                                                  response.properties.addressData->toStdString()});
            }
            // What the server did not answer for is gone.
            for (std::size_t i = fetch->next; i < end; ++i) {
                if (asked.contains(fetch->hrefs[i])) result.missing.push_back(fetch->hrefs[i]);
            }
            // next moves on only after a good answer. On any failure, done gets the cards from
            // earlier batches together with the problem.
            fetch->next = end;
            // onProgress gets the number of hrefs handled so far and the total.
            if (onProgress) {
                onProgress(static_cast<qsizetype>(end),
                           static_cast<qsizetype>(fetch->hrefs.size()));
            }
            fetchNext(fetch);
        });
}

// Lists the book, then fetches every member it listed. The sync token and book come from the
// listing.
void CardDavClient::load(const QUrl& book, std::function<void(LoadResult)> done) {
    list(book, [this, done = std::move(done)](ListResult listed) mutable {
        LoadResult result;
        result.book = listed.book;
        result.syncToken = listed.syncToken;
        if (listed.problem.failed()) {
            result.problem = listed.problem;
            return done(std::move(result));
        }
        std::vector<QString> hrefs;
        hrefs.reserve(listed.cards.size());
        for (const Listed& card : listed.cards) hrefs.push_back(card.href);
        if (onProgress) onProgress(0, static_cast<qsizetype>(hrefs.size()));
        // The URL is copied before the lambda below moves listed away, since C++ leaves the
        // evaluation order of call arguments unspecified.
        const QUrl url = listed.book.url;
        fetch(url, hrefs,
              [result = std::move(result), listed = std::move(listed),
               done = std::move(done)](FetchResult fetched) mutable {
                  result.problem = fetched.problem;
                  if (!fetched.problem.failed()) {
                      // In the order the server listed them.
                      std::map<QString, std::size_t> order;
                      for (std::size_t i = 0; i < listed.cards.size(); ++i) {
                          order.emplace(listed.cards[i].href, i);
                      }
                      std::stable_sort(fetched.cards.begin(), fetched.cards.end(),
                                       [&order](const RemoteCard& a, const RemoteCard& b) {
                                           return order[a.href] < order[b.href];
                                       });
                      result.cards = std::move(fetched.cards);
                  }
                  done(std::move(result));
              });
    });
}

// Every change is sent at once without waiting for the others. The result has one slot per change
// at the same index. finishOne counts down open and calls done when the last one finishes; an
// empty list is done immediately.
void CardDavClient::save(const QUrl& book, const std::vector<CardChange>& changes,
                         std::function<void(SaveResult)> done) {
    auto save = std::make_shared<Save>();
    save->result.changes.resize(changes.size());
    save->open = changes.size();
    save->done = std::move(done);
    if (changes.empty()) return save->done(std::move(save->result));
    const QUrl folder = asFolder(book);
    const qsizetype total = static_cast<qsizetype>(changes.size());
    auto finishOne = [this, save, total] {
        --save->open;
        if (onProgress) onProgress(total - static_cast<qsizetype>(save->open), total);
        if (save->open == 0) save->done(std::move(save->result));
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const CardChange& change = changes[i];
        const QString path = hrefPath(folder, change.href);
        ChangeResult& slot = save->result.changes[i];
        slot.href = path;
        // A card on another server is refused without a request, but it still counts towards open.
        if (path.isEmpty()) {
            slot.outcome = Outcome::refused;
            slot.reason = QStringLiteral("the card's address is on another server");
            finishOne();
            continue;
        }
        const QUrl url = withPath(folder, path);
        Headers headers;
        // Creation must not overwrite an existing card (If-None-Match: *), and update or removal
        // must match the etag last seen, so a card changed on the server answers 412 instead of
        // being overwritten.
        if (change.kind == ChangeKind::create) {
            headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
        } else {
            headers.append(qMakePair(QByteArray("If-Match"), change.etag));
        }
        // A removal is a DELETE with no body; create and update PUT the vCard text.
        QByteArray method = "DELETE";
        QByteArray body;
        if (change.kind != ChangeKind::remove) {
            method = "PUT";
            headers.append(
                qMakePair(QByteArray("Content-Type"), QByteArray("text/vcard; charset=utf-8")));
            body = QByteArray::fromStdString(change.text);
        }
        const ChangeKind kind = change.kind;
        session_.send(
            method, url, headers, body,
            [this, save, i, kind, url, path, finishOne](HttpAnswer answer) {
                ChangeResult& slot = save->result.changes[i];
                slot.status = answer.status;
                // The first failure other than a cancel becomes the save's overall problem, while
                // every failure is also recorded on its own slot.
                if (answer.problem.failed() && answer.problem.kind != Failure::cancelled &&
                    !save->result.problem.failed()) {
                    save->result.problem = answer.problem;
                }
                if (answer.problem.kind == Failure::cancelled) {
                    slot.outcome = Outcome::cancelled;
                    return finishOne();
                }
                if (answer.problem.failed()) {
                    slot.outcome = Outcome::failed;
                    slot.problem = answer.problem;
                    return finishOne();
                }
                const bool gone = answer.status == 404 || answer.status == 410;
                if (answer.status >= 200 && answer.status <= 299) {
                    slot.outcome = Outcome::saved;
                    slot.etag = answer.etag;
                    return finishOne();
                }
                // A removal that finds the card already gone (404 or 410) counts as saved.
                if (gone && kind == ChangeKind::remove) {
                    slot.outcome = Outcome::saved;  // already gone: what the removal wanted
                    return finishOne();
                }
                // A 412, or an update whose card is gone, is a conflict. Every other non-2xx
                // status, including a create answered by 404, is refused with the server's reason.
                if (answer.status != 412 && !(gone && kind == ChangeKind::update)) {
                    slot.outcome = Outcome::refused;
                    slot.reason = answer.reason;
                    return finishOne();
                }
                // Changed or removed on the server since: fetch its version for the user's choice.
                slot.outcome = Outcome::conflict;
                // A card removed on the server leaves slot.server empty, since there is nothing to
                // fetch.
                if (gone) return finishOne();
                // A non-200 answer that did not fail at transport leaves both server and problem
                // empty on the slot.
                session_.send("GET", url, {}, {}, [save, i, path, finishOne](HttpAnswer current) {
                    ChangeResult& slot = save->result.changes[i];
                    if (current.status == 200) {
                        slot.server = RemoteCard{path, current.etag, current.body.toStdString()};
                    } else if (current.problem.failed()) {
                        slot.problem = current.problem;
                    }
                    finishOne();
                });
            });
    }
}

void CardDavClient::refresh(const QUrl& book, const SyncState& known,
                            std::function<void(RefreshResult)> done) {
    // Without a token, the whole book is listed and compared by etag. Otherwise syncing starts at
    // round 0 with an empty shared result.
    if (known.syncToken.isEmpty()) return refreshByEtags(book, known, std::move(done));
    syncFrom(asFolder(book), known, known.syncToken, 0, std::make_shared<RefreshResult>(), {},
             std::move(done));
}

// Each round asks for the changes since token. A removed path (404 or 410) is dropped from
// toFetch, since it may have been added in an earlier round, and it is reported only if it was
// known. A new path, or one whose etag differs from the known one, is added to toFetch once.
void CardDavClient::syncFrom(const QUrl& book, const SyncState& known, QString token, int round,
                             std::shared_ptr<RefreshResult> result, std::vector<QString> toFetch,
                             std::function<void(RefreshResult)> done) {
    const Headers headers = {{"Depth", "0"}, {"Content-Type", kXmlType}};
    session_.send(
        "REPORT", book, headers, syncCollectionBody(token),
        [this, book, known, round, result, toFetch = std::move(toFetch),
         done = std::move(done)](HttpAnswer answer) mutable {
            if (answer.problem.failed()) {
                result->problem = answer.problem;
                return done(std::move(*result));
            }
            QString error;
            std::optional<Multistatus> found;
            if (answer.status == 207) found = parseMultistatus(answer.body, &error);
            if (!found) {
                // The token is no longer valid, or the server has no sync reports.
                return refreshByEtags(book, known, std::move(done));
            }
            const QString bookPath = book.path(QUrl::PrettyDecoded);
            bool truncated = false;
            for (const DavResponse& response : found->responses) {
                const QString path = hrefPath(book, response.href);
                if (path.isEmpty()) continue;
                if (samePath(path, bookPath)) {
                    // A 507 on the book's own response means the server sent only part of the
                    // changes.
                    truncated = truncated || response.status == 507;
                    continue;
                }
                if (response.status == 404 || response.status == 410) {
                    std::erase(toFetch, path);
                    if (known.etags.contains(path)) result->removed.push_back(path);
                    continue;
                }
                const auto it = known.etags.find(path);
                // An empty etag in the answer never equals a known one, so such a card is fetched.
                if (it == known.etags.end() || it->second != response.properties.etag.toUtf8()) {
                    if (std::find(toFetch.begin(), toFetch.end(), path) == toFetch.end()) {
                        toFetch.push_back(path);
                    }
                }
            }
            result->syncToken = found->syncToken;
            result->bySyncToken = true;
            // Follows the new token while the answer is truncated. After the last round, or with
            // no token to follow, whatever was collected is fetched anyway.
            if (truncated && round + 1 < kMaxSyncRounds && !found->syncToken.isEmpty()) {
                return syncFrom(book, known, found->syncToken, round + 1, result,
                                std::move(toFetch), std::move(done));
            }
            fetchChanged(book, result, toFetch, std::move(done));
        });
}

void CardDavClient::refreshByEtags(const QUrl& book, const SyncState& known,
                                   std::function<void(RefreshResult)> done) {
    // Every listed card that is unknown or has a different etag is fetched, and every known href
    // that is no longer listed is removed. The listing's token lets the next refresh sync instead.
    list(book, [this, known, done = std::move(done)](ListResult listed) mutable {
        auto result = std::make_shared<RefreshResult>();
        if (listed.problem.failed()) {
            result->problem = listed.problem;
            return done(std::move(*result));
        }
        result->syncToken = listed.syncToken;
        std::vector<QString> toFetch;
        QSet<QString> present;
        for (const Listed& card : listed.cards) {
            present.insert(card.href);
            const auto it = known.etags.find(card.href);
            if (it == known.etags.end() || it->second != card.etag) toFetch.push_back(card.href);
        }
        for (const auto& [href, etag] : known.etags) {
            if (!present.contains(href)) result->removed.push_back(href);
        }
        fetchChanged(listed.book.url, result, toFetch, std::move(done));
    });
}

void CardDavClient::fetchChanged(const QUrl& book, std::shared_ptr<RefreshResult> result,
                                 const std::vector<QString>& hrefs,
                                 std::function<void(RefreshResult)> done) {
    // Cards that were listed or synced but then missing at fetch time are added to removed. On a
    // failure, changed holds only the cards from batches done before it.
    fetch(book, hrefs, [result, done = std::move(done)](FetchResult fetched) {
        result->problem = fetched.problem;
        result->changed = std::move(fetched.cards);
        for (QString& href : fetched.missing) result->removed.push_back(std::move(href));
        done(std::move(*result));
    });
}

}  // namespace qf::carddav
