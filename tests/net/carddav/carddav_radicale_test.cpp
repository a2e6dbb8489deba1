// The client against a real Radicale: discovery, loading, saving, conflicts, refresh and the
// failures a user meets. Nothing here is a stand-in for the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "carddav/carddav_client.h"
#include "radicale_server.h"
#include "raw_http.h"

namespace qf::carddav {
namespace {

using qf::testing::RadicaleServer;
using qf::testing::rawRequest;
using qf::testing::vcard;

// Builds the default connection for these tests; the password comes through a callable that
// returns it wrapped in an optional, and the lambda captures it by value, so the connection keeps
// it after this call returns.
Connection login(const QString& user = QStringLiteral("alice"),
                 const QString& password = QStringLiteral("secret")) {
    Connection connection;
    connection.user = user;
    connection.password = [password] { return std::optional<QString>(password); };
    return connection;
}

// Starts the load with the completion handler that waitFor supplies, so the test can check the
// LoadResult as a plain return value.
LoadResult load(CardDavClient& client, const QUrl& book) {
    return waitFor<LoadResult>([&](auto done) { client.load(book, std::move(done)); });
}

// Same as load, for a batch of changes; changes is captured by reference and must outlive the
// wait.
SaveResult save(CardDavClient& client, const QUrl& book, const std::vector<CardChange>& changes) {
    return waitFor<SaveResult>([&](auto done) { client.save(book, changes, std::move(done)); });
}

// Finds a loaded card by the UID line in its text, not by its href. Throws when none matches, so a
// missing card stops the test instead of yielding a bad reference. The returned reference points
// into loaded.cards and is valid only while that LoadResult lives.
const RemoteCard& cardWithUid(const LoadResult& loaded, const std::string& uid) {
    // The trailing line feed keeps "UID:c1" from matching "UID:c10"; in a book of 20 cards, c1
    // would otherwise also match c10 through c19.
    const auto it =
        std::find_if(loaded.cards.begin(), loaded.cards.end(), [&](const RemoteCard& c) {
            // Line ends come as line feeds: XML reads them so.
            return c.text.find("UID:" + uid + "\n") != std::string::npos;
        });
    if (it == loaded.cards.end()) throw std::runtime_error("no card " + uid);
    return *it;
}

// Takes the last path segment of an href, e.g. "/u/edits/c0.vcf" gives "c0.vcf"; an href without a
// slash comes back whole.
std::string nameOf(const QString& href) { return href.section(u'/', -1).toStdString(); }

// One server is shared by the whole suite. Each test makes its books under its own names, so books
// left by earlier tests stay on the server but never collide with later ones.
class CardDavServer : public ::testing::Test {
  protected:
    // Starts the server once for every test. When the server software is not available, server_
    // stays null and SetUp skips each test. A failed start is reported, but server_ is kept, so
    // the tests still run and fail on their own.
    static void SetUpTestSuite() {
        if (!RadicaleServer::available()) return;
        server_ = new RadicaleServer;
        if (!server_->start()) {
            ADD_FAILURE() << "Radicale did not start: " << server_->log().toStdString();
        }
    }
    // Deleting a null pointer does nothing, so this also holds when the server was never created.
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Skipping rather than failing lets the suite pass on machines without the server.
    void SetUp() override {
        if (server_ == nullptr) GTEST_SKIP() << "Radicale is not installed (scripts/setup)";
    }

    // A fresh address book of alice's holding count cards c0, c1, ... named "Card i".
    QUrl bookWith(const std::string& name, int count) {
        // The third argument is the name that discovery and load report for the book; here it
        // equals the collection name, which LoadsAThousandCards checks through loaded.book.name.
        server_->makeBook("alice", name, name);
        for (int i = 0; i < count; ++i) {
            const std::string uid = "c" + std::to_string(i);
            // Each card is stored as "<uid>.vcf". Later tests rely on this when they strip the
            // last four characters of a file name to get the UID.
            server_->putCard("alice", name, uid + ".vcf", vcard(uid, "Card " + std::to_string(i)));
        }
        return server_->book("alice", name);
    }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite.
    static RadicaleServer* server_;
};

RadicaleServer* CardDavServer::server_ = nullptr;

TEST_F(CardDavServer, DiscoveryFromTheServerRootFindsTheUsersAddressBooks) {
    server_->makeBook("alice", "family", "Family");
    server_->makeBook("alice", "shop", "Shop");
    server_->makeBook("bob", "private", "Bob's");
    CardDavClient client(login());
    // Starting at the server root, discovery must find the logged-in user's books and none of
    // another user's.
    const DiscoveryResult found =
        waitFor<DiscoveryResult>([&](auto done) { client.discover(server_->root(), done); });
    ASSERT_FALSE(found.problem.failed()) << describe(found.problem).toStdString();
    std::map<QString, QString> books;
    for (const AddressBook& book : found.books) books[book.url.toString()] = book.name;
    EXPECT_EQ(books[server_->book("alice", "family").toString()], QStringLiteral("Family"));
    EXPECT_EQ(books[server_->book("alice", "shop").toString()], QStringLiteral("Shop"));
    // count is used for absence, since operator[] above inserts an empty entry for a missing book.
    EXPECT_EQ(books.count(server_->book("bob", "private").toString()), 0U);

    // An address book's own address is taken as it is.
    const QUrl shop = server_->book("alice", "shop");
    // Given a book's own address, discovery returns exactly that book instead of searching below
    // it.
    const DiscoveryResult direct =
        waitFor<DiscoveryResult>([&](auto done) { client.discover(shop, done); });
    ASSERT_EQ(direct.books.size(), 1U);
    EXPECT_EQ(direct.books[0].url, shop);
    EXPECT_EQ(direct.books[0].name, QStringLiteral("Shop"));
}

TEST_F(CardDavServer, AnAddressThatIsNoAddressBookSaysSo) {
    server_->makeBook("alice", "plain", "Plain");
    CardDavClient client(login());
    const ListResult listed = waitFor<ListResult>([&](auto done) {
        // The user's collection above the books is not an address book itself. A book path with
        // nothing behind it gets the same kind of failure.
        client.list(server_->root().resolved(QUrl(QStringLiteral("alice/"))), done);
    });
    EXPECT_EQ(listed.problem.kind, Failure::notAddressBook);
    const ListResult missing = waitFor<ListResult>(
        [&](auto done) { client.list(server_->book("alice", "no-such-book"), done); });
    EXPECT_EQ(missing.problem.kind, Failure::notAddressBook);
}

TEST_F(CardDavServer, LoadsAThousandCardsWithTheirHrefsAndEtags) {
    const QUrl book = bookWith("thousand", 1000);
    CardDavClient client(login());
    // Starting below any real count lets the first progress call pass the not-decreasing check.
    qsizetype lastDone = -1;
    qsizetype lastTotal = -1;
    // Progress may never go backwards, and its last call must report 1000 of 1000.
    client.onProgress = [&](qsizetype done, qsizetype total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    };
    const LoadResult loaded = load(client, book);
    ASSERT_FALSE(loaded.problem.failed()) << describe(loaded.problem).toStdString();
    ASSERT_EQ(loaded.cards.size(), 1000U);
    EXPECT_FALSE(loaded.syncToken.isEmpty());
    EXPECT_EQ(loaded.book.name, QStringLiteral("thousand"));
    std::set<std::string> uids;
    for (const RemoteCard& card : loaded.cards) {
        EXPECT_FALSE(card.etag.isEmpty());
        const std::string name = nameOf(card.href);
        // Strips the four characters of ".vcf", e.g. "c42.vcf" gives "c42". A set of 1000 distinct
        // UIDs shows that no card came twice.
        uids.insert(name.substr(0, name.size() - 4));
        EXPECT_NE(card.text.find("UID:" + name.substr(0, name.size() - 4)), std::string::npos);
    }
    EXPECT_EQ(uids.size(), 1000U);
    EXPECT_EQ(lastDone, 1000);
    EXPECT_EQ(lastTotal, 1000);
    // The book, its members, then the cards a hundred at a time.
    EXPECT_EQ(client.requestCount(), 2 + 10);
}

TEST_F(CardDavServer, EditAddAndDeleteReachTheServer) {
    const QUrl book = bookWith("edits", 3);
    CardDavClient client(login());
    const LoadResult loaded = load(client, book);
    ASSERT_EQ(loaded.cards.size(), 3U);
    // References into loaded.cards, which lives until the end of the test.
    const RemoteCard& edited = cardWithUid(loaded, "c0");
    const RemoteCard& deleted = cardWithUid(loaded, "c2");
    // One change of each kind in a single save. The update and the remove carry the ETag from the
    // load; the create has none, since the card does not exist yet.
    const std::vector<CardChange> changes = {
        {ChangeKind::update, edited.href, edited.etag, vcard("c0", "Edited Name")},
        {ChangeKind::create, QStringLiteral("new-1.vcf"), {}, vcard("new-1", "Added")},
        {ChangeKind::remove, deleted.href, deleted.etag, {}},
    };
    const SaveResult saved = save(client, book, changes);
    ASSERT_FALSE(saved.problem.failed()) << describe(saved.problem).toStdString();
    ASSERT_EQ(saved.changes.size(), 3U);
    // Results come one per change, in the order given; later tests index them by the change's
    // position.
    for (const ChangeResult& change : saved.changes) EXPECT_EQ(change.outcome, Outcome::saved);

    const std::optional<std::string> stored = server_->storedCard("alice", "edits", "c0.vcf");
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("Edited Name"), std::string::npos);
    const std::optional<std::string> added = server_->storedCard("alice", "edits", "new-1.vcf");
    ASSERT_TRUE(added);
    EXPECT_NE(added->find("FN:Added"), std::string::npos);
    EXPECT_FALSE(server_->storedCard("alice", "edits", "c2.vcf"));
    // c1 was in no change, so it must still be stored.
    EXPECT_TRUE(server_->storedCard("alice", "edits", "c1.vcf")) << "an untouched card stays";

    // The ETags the save reports are the server's, so the next save of the same card passes.
    const qf::testing::RawAnswer now = rawRequest("GET", withPath(book, saved.changes[0].href));
    EXPECT_EQ(now.etag, saved.changes[0].etag);
    // Saving again with the reported ETag must pass, which it could not if that ETag were stale.
    const SaveResult again = save(
        client, book,
        {{ChangeKind::update, saved.changes[0].href, saved.changes[0].etag, vcard("c0", "Again")}});
    EXPECT_EQ(again.changes[0].outcome, Outcome::saved);
}

TEST_F(CardDavServer, AChangeBySomeoneElseIsNeverOverwritten) {
    const QUrl book = bookWith("conflicts", 3);
    CardDavClient client(login());
    const LoadResult loaded = load(client, book);
    const RemoteCard& mine = cardWithUid(loaded, "c1");
    const RemoteCard& goneThere = cardWithUid(loaded, "c2");

    // Between our load and our save, a second client changes c1, deletes c2 and makes c9.
    ASSERT_LT(rawRequest("PUT", withPath(book, mine.href), vcard("c1", "Their Edit")).status, 300);
    // These raw requests bypass the client; a status below 300 counts as success.
    ASSERT_LT(rawRequest("DELETE", withPath(book, goneThere.href)).status, 300);
    ASSERT_LT(
        rawRequest("PUT", book.resolved(QUrl(QStringLiteral("c9.vcf"))), vcard("c9", "Theirs"))
            .status,
        300);

    const std::string myText = vcard("c1", "My Edit");
    // Each of the four changes is stale: c1 was changed there, c2 deleted there, c9 created there
    // before our create, and the remove of c1 uses the ETag from the load.
    const SaveResult saved =
        save(client, book,
             {{ChangeKind::update, mine.href, mine.etag, myText},
              {ChangeKind::update, goneThere.href, goneThere.etag, vcard("c2", "Mine")},
              {ChangeKind::create, QStringLiteral("c9.vcf"), {}, vcard("c9", "Mine Too")},
              {ChangeKind::remove, mine.href, mine.etag, {}}});
    ASSERT_EQ(saved.changes.size(), 4U);

    const ChangeResult& edited = saved.changes[0];
    EXPECT_EQ(edited.outcome, Outcome::conflict);
    // An update whose card changed there brings back the server's current text and ETag.
    ASSERT_TRUE(edited.server) << "the server's version comes back for the side-by-side choice";
    EXPECT_NE(edited.server->text.find("Their Edit"), std::string::npos);
    EXPECT_FALSE(edited.server->etag.isEmpty());
    EXPECT_EQ(saved.changes[1].outcome, Outcome::conflict);
    // A card deleted there has no server version to show.
    EXPECT_FALSE(saved.changes[1].server) << "deleted there";
    EXPECT_EQ(saved.changes[2].outcome, Outcome::conflict);
    ASSERT_TRUE(saved.changes[2].server);
    EXPECT_NE(saved.changes[2].server->text.find("FN:Theirs"), std::string::npos);
    EXPECT_EQ(saved.changes[3].outcome, Outcome::conflict) << "a delete over their change";

    // Nothing of theirs was overwritten, and the user's text is still the caller's to keep.
    EXPECT_NE(server_->storedCard("alice", "conflicts", "c1.vcf")->find("Their Edit"),
              std::string::npos);
    EXPECT_NE(server_->storedCard("alice", "conflicts", "c9.vcf")->find("FN:Theirs"),
              std::string::npos);
    EXPECT_FALSE(server_->storedCard("alice", "conflicts", "c2.vcf"));
    // The conflict leaves the caller's own text untouched, ready to be saved again.
    EXPECT_NE(myText.find("My Edit"), std::string::npos);

    // Keeping the user's version: the save goes over the version the server showed.
    const SaveResult kept =
        save(client, book, {{ChangeKind::update, mine.href, edited.server->etag, myText}});
    EXPECT_EQ(kept.changes[0].outcome, Outcome::saved);
    EXPECT_NE(server_->storedCard("alice", "conflicts", "c1.vcf")->find("My Edit"),
              std::string::npos);
}

TEST_F(CardDavServer, RefreshBringsInAnotherClientsAddChangeAndDelete) {
    const QUrl book = bookWith("refresh", 3);
    CardDavClient client(login());
    const LoadResult loaded = load(client, book);
    // What the client knows after the load: the sync token, plus each card's ETag keyed by href.
    SyncState known;
    known.syncToken = loaded.syncToken;
    for (const RemoteCard& card : loaded.cards) known.etags[card.href] = card.etag;

    const QString changedHref = cardWithUid(loaded, "c0").href;
    const QString removedHref = cardWithUid(loaded, "c1").href;
    ASSERT_LT(rawRequest("PUT", withPath(book, changedHref), vcard("c0", "Changed There")).status,
              300);
    ASSERT_LT(rawRequest("DELETE", withPath(book, removedHref)).status, 300);
    ASSERT_LT(
        rawRequest("PUT", book.resolved(QUrl(QStringLiteral("added.vcf"))), vcard("added", "New"))
            .status,
        300);

    // Every refresh path must report the same two changed cards (c0 and added) and the one removed
    // card; only bySyncToken tells which path was taken.
    auto check = [&](const RefreshResult& result, bool bySyncToken) {
        ASSERT_FALSE(result.problem.failed()) << describe(result.problem).toStdString();
        EXPECT_EQ(result.bySyncToken, bySyncToken);
        std::map<std::string, std::string> changed;
        for (const RemoteCard& card : result.changed) changed[nameOf(card.href)] = card.text;
        ASSERT_EQ(changed.size(), 2U);
        EXPECT_NE(changed["c0.vcf"].find("Changed There"), std::string::npos);
        EXPECT_NE(changed["added.vcf"].find("FN:New"), std::string::npos);
        ASSERT_EQ(result.removed.size(), 1U);
        EXPECT_EQ(result.removed[0], removedHref);
        EXPECT_FALSE(result.syncToken.isEmpty());
    };
    // With the token from the load, the refresh goes by sync token, as check verifies.
    const RefreshResult bySync =
        waitFor<RefreshResult>([&](auto done) { client.refresh(book, known, done); });
    check(bySync, true);

    SyncState withoutToken = known;
    // Without a token the result must be the same, with bySyncToken false.
    withoutToken.syncToken.clear();
    check(waitFor<RefreshResult>([&](auto done) { client.refresh(book, withoutToken, done); }),
          false);

    SyncState staleToken = known;
    // A token the server does not know must not fail the refresh; it gives the same result, with
    // bySyncToken false.
    staleToken.syncToken = QStringLiteral("http://radicale.org/ns/sync/no-such-token");
    check(waitFor<RefreshResult>([&](auto done) { client.refresh(book, staleToken, done); }),
          false);

    // From the new token nothing has changed.
    SyncState after;
    // The state after the first refresh: the loaded ETags, minus the removed card, plus the
    // changed ones.
    after.syncToken = bySync.syncToken;
    for (const RemoteCard& card : loaded.cards) after.etags[card.href] = card.etag;
    after.etags.erase(removedHref);
    for (const RemoteCard& card : bySync.changed) after.etags[card.href] = card.etag;
    const RefreshResult quiet =
        waitFor<RefreshResult>([&](auto done) { client.refresh(book, after, done); });
    EXPECT_TRUE(quiet.changed.empty());
    EXPECT_TRUE(quiet.removed.empty());
}

TEST_F(CardDavServer, AWrongPasswordIsSaidAsSuchAndAskedOnce) {
    const QUrl book = bookWith("locked", 1);
    int asked = 0;
    Connection connection;
    connection.user = QStringLiteral("alice");
    // Counts how often the client asks for the password. Across both the failed load and the
    // failed save it must ask once, so asked ends at 1, not 2.
    connection.password = [&asked] {
        ++asked;
        return std::optional<QString>(QStringLiteral("not-the-password"));
    };
    CardDavClient client(connection);
    const LoadResult loaded = load(client, book);
    EXPECT_EQ(loaded.problem.kind, Failure::wrongPassword);
    EXPECT_TRUE(loaded.cards.empty());
    const SaveResult saved =
        save(client, book, {{ChangeKind::create, QStringLiteral("x.vcf"), {}, vcard("x", "X")}});
    // The create is reported failed, with the same wrongPassword problem, and nothing is stored.
    EXPECT_EQ(saved.changes[0].outcome, Outcome::failed);
    EXPECT_EQ(saved.problem.kind, Failure::wrongPassword);
    EXPECT_FALSE(server_->storedCard("alice", "locked", "x.vcf"));
    EXPECT_EQ(asked, 1);

    // Another user's address book is not reachable with one's own login either.
    CardDavClient bob(login(QStringLiteral("bob"), QStringLiteral("hunter2")));
    // A second user's own login cannot load the first user's book.
    EXPECT_TRUE(load(bob, book).problem.failed());

    // A default Connection has no user and gets needsUser.
    CardDavClient nobody(Connection{});
    EXPECT_EQ(load(nobody, book).problem.kind, Failure::needsUser);
}

TEST_F(CardDavServer, AServerStoppedMidSaveLosesNothing) {
    // A server of its own, since this one is stopped.
    RadicaleServer own;
    ASSERT_TRUE(own.start()) << own.log().toStdString();
    own.makeBook("alice", "shaky", "Shaky");
    // Forty cards, so that the save is still running when the server stops after the third change.
    for (int i = 0; i < 40; ++i) {
        own.putCard("alice", "shaky", "c" + std::to_string(i) + ".vcf",
                    vcard("c" + std::to_string(i), "Before"));
    }
    const QUrl book = own.book("alice", "shaky");
    CardDavClient client(login());
    const LoadResult loaded = load(client, book);
    ASSERT_EQ(loaded.cards.size(), 40U);
    std::vector<CardChange> changes;
    for (const RemoteCard& card : loaded.cards) {
        const std::string uid = nameOf(card.href).substr(0, nameOf(card.href).size() - 4);
        changes.push_back({ChangeKind::update, card.href, card.etag, vcard(uid, "After")});
    }
    // Progress is used as a hook: once three changes are done, the server stops, and the rest of
    // the save meets no server.
    client.onProgress = [&own](qsizetype done, qsizetype) {
        if (done == 3) own.stop();
    };
    const SaveResult saved = save(client, book, changes);
    EXPECT_EQ(saved.problem.kind, Failure::unreachable) << describe(saved.problem).toStdString();
    int failed = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const ChangeResult& result = saved.changes[i];
        const std::string name = nameOf(changes[i].href);
        // Dereferenced without a check, since each of the 40 cards was stored before the save.
        const std::string stored = *own.storedCard("alice", "shaky", name);
        // A change reported saved must really hold the new text. Any other must be failed with
        // unreachable, never a conflict, so the caller can try it again.
        if (result.outcome == Outcome::saved) {
            EXPECT_NE(stored.find("After"), std::string::npos) << name;
        } else {
            ++failed;
            EXPECT_EQ(result.outcome, Outcome::failed) << name;
            EXPECT_EQ(result.problem.kind, Failure::unreachable) << name;
        }
    }
    // At least one change must have been cut off by the stop.
    EXPECT_GT(failed, 0);
    // Once stopped, the server stays unreachable for later loads too.
    EXPECT_EQ(load(client, book).problem.kind, Failure::unreachable);
}

}  // namespace
}  // namespace qf::carddav
