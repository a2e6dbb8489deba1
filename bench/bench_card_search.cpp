// The search's core on the cards of a generated file of 1,000,000 cards: making every card's
// search key (read from the card's text without keeping its lines, as the window does), the
// same after every card has made its line strings (what reading the keys through lines()
// would cost, in time and in memory), and a walk of every key for a query.
// Counters: keys_MiB (the buffer of keys and its table), lines_MiB (the heap the cards' line
// strings take), matches.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "document/card_search.h"
#include "document/my_home_page_state.h"
#include "generate_cards.h"
#include "log.h"

namespace {

using namespace qf;

constexpr std::size_t kCards = 1000000;

double heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The document, opened once for every benchmark.
MyHomePageState& document() {
    static MyHomePageState* doc = [] {
        log::Capture quiet;
        auto* d = new MyHomePageState;
        d->setFileText(bench::generateCards(kCards));
        d->openVcfFile();
        return d;
    }();
    return *doc;
}

void BM_MakeEveryKey(benchmark::State& state) {
    MyHomePageState& doc = document();
    CardSearchKeys keys;
    for (auto _ : state) {
        keys.reset(doc.cards.size());
        for (std::size_t i = 0; i < doc.cards.size(); ++i)
            benchmark::DoNotOptimize(keys.key(i, *doc.cards[i]).size());
    }
    state.counters["keys_MiB"] = static_cast<double>(keys.memoryBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MakeEveryKey)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkEveryKey(benchmark::State& state) {
    MyHomePageState& doc = document();
    CardSearchKeys keys;
    keys.reset(doc.cards.size());
    for (std::size_t i = 0; i < doc.cards.size(); ++i) (void)keys.key(i, *doc.cards[i]);
    // Part of a number, a name, every card, a name without its accent and a whole number
    // (compared as the duplicate finder compares numbers, as well as by its digits).
    const char* const queries[] = {"0912 3", "ann", "0", "zoe", "0912345678"};
    const SearchQuery query = makeSearchQuery(queries[state.range(0)], "TW");
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (std::size_t i = 0; i < doc.cards.size(); ++i)
            matches += keyMatches(keys.key(i, *doc.cards[i]), query) ? 1 : 0;
    }
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_WalkEveryKey)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Last: the cards keep the lines they make.
void BM_MakeEveryKeyAfterMakingLines(benchmark::State& state) {
    MyHomePageState& doc = document();
    const double before = heapMiB();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& card : doc.cards) benchmark::DoNotOptimize(card->lines().size());
    const std::chrono::duration<double, std::milli> making =
        std::chrono::steady_clock::now() - start;
    state.counters["lines_MiB"] = heapMiB() - before;
    state.counters["lines_ms"] = making.count();
    CardSearchKeys keys;
    for (auto _ : state) {
        keys.reset(doc.cards.size());
        for (std::size_t i = 0; i < doc.cards.size(); ++i)
            benchmark::DoNotOptimize(keys.key(i, *doc.cards[i]).size());
    }
}
BENCHMARK(BM_MakeEveryKeyAfterMakingLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
