// An address book on a real Radicale (started on 127.0.0.1 with its storage in memory, as the
// tests start it): loading every card, saving one edited card among them, and a refresh that
// brings in one change by another client. Each size gets a fresh server whose item cache is
// built before the timing (a first listing), as a running server has it. The counters give
// the requests each step sent.
#include <benchmark/benchmark.h>
#include <QCoreApplication>

#include <memory>
#include <string>

#include "../tests/net/carddav/radicale_server.h"
#include "../tests/net/carddav/raw_http.h"
#include "carddav/carddav_client.h"

namespace {

using namespace qf::carddav;
using qf::testing::RadicaleServer;

struct Fixture {
    std::unique_ptr<RadicaleServer> server;
    QUrl book;
    LoadResult loaded;
};

Connection login() {
    Connection connection;
    connection.user = QStringLiteral("alice");
    connection.password = [] { return std::optional<QString>(QStringLiteral("secret")); };
    return connection;
}

// A server holding count cards, loaded once; the same one for every benchmark of that size.
Fixture& fixture(int count) {
    static std::map<int, Fixture> fixtures;
    Fixture& made = fixtures[count];
    if (made.server) return made;
    made.server = std::make_unique<RadicaleServer>();
    if (!made.server->start()) throw std::runtime_error("Radicale did not start");
    made.server->makeBook("alice", "book", "Book");
    for (int i = 0; i < count; ++i) {
        const std::string uid = "card-" + std::to_string(i);
        made.server->putCard("alice", "book", uid + ".vcf",
                             qf::testing::vcard(uid, "Name " + std::to_string(i),
                                                "TEL;TYPE=CELL:0912 " + std::to_string(100000 + i) +
                                                    "\r\nNOTE:A note of some length for card " +
                                                    std::to_string(i) + "\r\n"));
    }
    made.book = made.server->book("alice", "book");
    // The server builds its item cache on this first listing: far slower than the timeout
    // asks of a server in use.
    Connection patient = login();
    patient.timeoutMs = 600000;
    CardDavClient warm(patient);
    made.loaded = waitFor<LoadResult>([&](auto done) { warm.load(made.book, done); });
    if (made.loaded.problem.failed()) throw std::runtime_error("the first load failed");
    return made;
}

void BM_LoadAddressBook(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    int requests = 0;
    for (auto _ : state) {
        CardDavClient client(login());
        const LoadResult loaded =
            waitFor<LoadResult>([&](auto done) { client.load(f.book, done); });
        if (loaded.cards.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("not every card came");
            break;
        }
        requests = client.requestCount();
    }
    state.counters["requests"] = requests;
}

void BM_SaveOneEditedCard(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    CardDavClient client(login());
    RemoteCard card = f.loaded.cards[f.loaded.cards.size() / 2];
    int round = 0;
    for (auto _ : state) {
        const std::string text =
            qf::testing::vcard(card.href.section(u'/', -1).chopped(4).toStdString(),
                               "Edited " + std::to_string(++round));
        const SaveResult saved = waitFor<SaveResult>([&](auto done) {
            client.save(f.book, {{ChangeKind::update, card.href, card.etag, text}}, done);
        });
        if (saved.changes[0].outcome != Outcome::saved) {
            state.SkipWithError("not saved");
            break;
        }
        card.etag = saved.changes[0].etag;
    }
    state.counters["requests/save"] =
        static_cast<double>(client.requestCount()) / static_cast<double>(state.iterations());
}

void BM_RefreshAfterOneChangeElsewhere(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    CardDavClient client(login());
    SyncState known;
    known.syncToken = f.loaded.syncToken;
    for (const RemoteCard& card : f.loaded.cards) known.etags[card.href] = card.etag;
    // Catch up first with what the other benchmarks changed since the load.
    const auto refresh = [&] {
        const RefreshResult refreshed =
            waitFor<RefreshResult>([&](auto done) { client.refresh(f.book, known, done); });
        known.syncToken = refreshed.syncToken;
        for (const RemoteCard& changed : refreshed.changed)
            known.etags[changed.href] = changed.etag;
        return refreshed;
    };
    refresh();
    const RemoteCard& card = f.loaded.cards.front();
    const std::string uid = card.href.section(u'/', -1).chopped(4).toStdString();
    int round = 0;
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qf::testing::rawRequest("PUT", withPath(f.book, card.href),
                                qf::testing::vcard(uid, "Elsewhere " + std::to_string(++round)));
        const int before = client.requestCount();
        state.ResumeTiming();
        const RefreshResult refreshed = refresh();
        if (refreshed.changed.size() != 1) {
            state.SkipWithError("the change did not come");
            break;
        }
        requests = client.requestCount() - before;
    }
    state.counters["requests"] = requests;
}

}  // namespace

BENCHMARK(BM_LoadAddressBook)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SaveOneEditedCard)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_RefreshAfterOneChangeElsewhere)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
